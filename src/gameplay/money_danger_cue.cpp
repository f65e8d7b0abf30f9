/*
 * Drives the figure's TextMesh from the player's IsLosingMoney on each update. OnStart saves the
 * authored colour and size, which are both the base of every pulse and what is put back when the
 * loss ends.
 */
#include "gameplay/money_danger_cue.h"

#include <cmath>
#include <string>

#include "engine/graphics/text_mesh.h"
#include "engine/serial/type_registry.h"
#include "engine/scene/world.h"
#include "engine/time/time.h"
#include "gameplay/player_controller.h"

void MoneyDangerCue::OnStart() {
  if (auto* text = Object().GetComponent<engine::TextMesh>()) {
    m_Color = text->Color;
    m_FontSize = text->FontSize;
  }
}

void MoneyDangerCue::OnUpdate() {
  auto* text = Object().GetComponent<engine::TextMesh>();
  if (!text) return;
  const PlayerController* player = PlayerController::Instance();
  const bool danger = player && player->IsLosingMoney();
  if (!danger) {
    // Restores once, on the first update after the loss; later updates do not write to the text.
    if (m_Showing) {
      text->Color = m_Color;
      text->FontSize = m_FontSize;
      m_Showing = false;
    }
    m_Phase = 0.0f;
    return;
  }
  m_Showing = true;
  m_Phase += GetWorld().GetTime().UnscaledDeltaTime() * PulsesPerSecond;
  // Keeps only the fraction of a pulse, so a long loss costs the phase no precision.
  m_Phase -= std::floor(m_Phase);
  // 0 at the start of each pulse, 1 at its peak: the first frame of the loss is already red.
  const float pulse = 0.5f - 0.5f * std::cos(6.2831853f * m_Phase);
  text->Color = glm::vec4(glm::vec3(DangerColor), m_Color.a);
  // With the defaults, a figure of size 10 peaks at 12 when the phase is 0.5.
  text->FontSize = m_FontSize * (1.0f + PulseSize * pulse);
}

PP_COMPONENT_TYPE(MoneyDangerCue) {
  t.Field("DangerColor", &MoneyDangerCue::DangerColor);
  t.Field("PulsesPerSecond", &MoneyDangerCue::PulsesPerSecond);
  t.Field("PulseSize", &MoneyDangerCue::PulseSize);
  t.Check([](const MoneyDangerCue& c) -> std::string {
    // Written as a negated range so that NaN fails too.
    if (!(c.PulsesPerSecond >= 0.0f && c.PulsesPerSecond <= 20.0f)) return "PulsesPerSecond: expected 0 to 20";
    if (!(c.PulseSize >= 0.0f && c.PulseSize <= 1.0f)) return "PulseSize: expected a fraction from 0 to 1";
    return "";
  });
}
