#include "player_skill.h"

std::optional<PlayerSkill> PlayerSkill::Preset(std::string_view name) {
  // Tuned against the difficulty report (tools/difficulty_report.py): the expert passes every
  // level, the casual player falls to about half by the last levels, the novice does worse.
  if (name == "expert")
    return PlayerSkill{.name = "expert", .aimNoisePixels = 3.0f, .reactionSeconds = 0.12f, .hesitationSeconds = 0.03f,
                       .greed = 0.9f, .greedSpread = 0.03f, .lookaheadSeconds = 2.0f, .plansAhead = true, .releasesOnAnyTarget = false};
  if (name == "casual")
    return PlayerSkill{.name = "casual", .aimNoisePixels = 14.0f, .reactionSeconds = 0.25f, .hesitationSeconds = 0.25f,
                       .greed = 0.75f, .greedSpread = 0.25f, .lookaheadSeconds = 0.8f, .plansAhead = false, .releasesOnAnyTarget = false};
  if (name == "novice")
    return PlayerSkill{.name = "novice", .aimNoisePixels = 26.0f, .reactionSeconds = 0.4f, .hesitationSeconds = 0.7f,
                       .greed = 0.9f, .greedSpread = 0.1f, .lookaheadSeconds = 0.4f, .plansAhead = false, .releasesOnAnyTarget = true};
  return std::nullopt;
}

const char* PlayerSkill::PresetNames() { return "expert, casual, novice"; }
