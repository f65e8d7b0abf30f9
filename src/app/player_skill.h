#pragma once
// How well the built-in player plays: what a person brings to the screen. The presets are named
// on the command line (--autoplay=casual); plain --autoplay is the expert.
#include <optional>
#include <string>
#include <string_view>

struct PlayerSkill {
  std::string name = "expert";
  // Spread (standard deviation, screen pixels, per axis) of where the finger aims around the
  // target as the screen draws it. Drawn afresh for every aim and halved at each correction.
  float aimNoisePixels = 3.0f;
  // Real seconds from the moment to act (a reason to jump, the dots turning green) to the finger
  // acting on it: at least reactionSeconds, plus a random hesitation whose mean is
  // hesitationSeconds (exponentially distributed: now and then a long one).
  float reactionSeconds = 0.12f;
  float hesitationSeconds = 0.03f;
  // Share of the ridden carrier's wallet it waits to see drained before it jumps on (0 to 1),
  // drawn afresh for each carrier from greed +- greedSpread: people are not that regular.
  float greed = 0.9f;
  float greedSpread = 0.0f;
  // Seconds of play it looks ahead for holes: one coming in its lane, or under a target.
  float lookaheadSeconds = 2.0f;
  // It plans: it jumps early when the last carrier within reach is about to leave it and no other
  // comes before the wallet runs dry, and it values a target by how long he can be ridden before
  // his lane meets a hole.
  bool plansAhead = true;
  // Releases on the first green dots, even over a carrier it did not aim at.
  bool releasesOnAnyTarget = false;

  // "expert", "casual" or "novice"; none for any other name.
  [[nodiscard]] static std::optional<PlayerSkill> Preset(std::string_view name);
  [[nodiscard]] static PlayerSkill Expert() { return *Preset("expert"); }
  // The preset names, for help and error texts: "expert, casual, novice".
  [[nodiscard]] static const char* PresetNames();
};
