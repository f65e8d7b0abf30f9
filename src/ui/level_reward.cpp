/*
 * Turns the change in the coin balance over one level into a count-up followed by a badge that
 * pops in. Playing stores the balance; LevelPassed takes the difference and starts a tween on
 * m_Counted, whose setter rewrites the label and whose completion shows the badge. The address of
 * m_Counted is the tween's target, so the same key stops the count on a restart and on
 * destruction.
 */
#include "ui/level_reward.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/scene/world.h"
#include "engine/serial/type_registry.h"
#include "engine/services/audio.h"
#include "engine/tween/transform_tweens.h"
#include "engine/tween/tween_engine.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "game/game_manager.h"
#include "gameplay/player_controller.h"
#include "shared/game_state.h"
#include "shared/registry.h"

std::string FormatMultiplier(float multiplier) {
  // Rounding to whole tenths first lets a carry reach the integer part: 1.96 becomes 20 tenths and
  // reads "x2.0".
  const long tenths = std::lround(static_cast<double>(multiplier) * 10.0);
  return "x" + std::to_string(tenths / 10) + "." + std::to_string(std::labs(tenths % 10));
}

void LevelReward::OnStart() {
  GameManager* gm = GameManager::Instance();
  if (!gm) {
    engine::Log::Error("LevelReward: the scene has no GameManager; the level-passed panel shows no reward");
    return;
  }
  m_GameManager = gm;
  // Noted here as well, so a pass with no change to Playing before it still has a balance to
  // subtract.
  m_LevelStartCoins = Registry::CoinCount();
  gm->GameStateChanged.Add([this](GameState state) { OnGameStateChanged(state); }, this);
}

void LevelReward::OnDestroy() {
  // The tween's callbacks capture this, so it has to stop before the component goes.
  GetWorld().Tweens().Kill(&m_Counted);
  if (GameManager* gm = m_GameManager.Get()) gm->GameStateChanged.RemoveOwner(this);
}

void LevelReward::OnGameStateChanged(GameState state) {
  if (state == GameState::Playing) {
    m_LevelStartCoins = Registry::CoinCount();
    return;
  }
  if (state != GameState::LevelPassed) return;
  // Every payout flight of the staircase has landed by now (the pass comes 0.5 s after the last
  // one leaves, and a flight takes 0.4 s).
  m_Earned = std::max(0, Registry::CoinCount() - m_LevelStartCoins);
  const PlayerController* player = PlayerController::Instance();
  m_Multiplier = player ? player->m_Multiplier : 1.0f;
  Count();
}

void LevelReward::SetEarnedText(int coins) {
  if (engine::Label* text = EarnedText.Get()) text->Text = "+" + std::to_string(coins);
}

void LevelReward::Count() {
  engine::TweenEngine& tweens = GetWorld().Tweens();
  // Stopped before the reset, since a count still running would write over the 0.
  tweens.Kill(&m_Counted);
  m_Counted = 0.0f;
  SetEarnedText(0);
  if (engine::Label* multiplier = MultiplierText.Get()) multiplier->Text = FormatMultiplier(m_Multiplier);
  if (engine::RectTransform* b = MultiplierBadge.Get()) {
    tweens.Kill(&b->GetTransform());
    b->GetTransform().SetLocalScale(glm::vec3(0.0f));
  }
  tweens
      .To([this] { return m_Counted; },
          [this](float v) {
            m_Counted = v;
            SetEarnedText(static_cast<int>(std::lround(v)));
          },
          static_cast<float>(m_Earned), CountSeconds,
          {.ease = engine::Ease::OutQuad, .delay = StartDelay, .unscaled = true, .target = &m_Counted})
      // Captures only `this`, small enough for the callback's own storage: the frame that
      // passes a level takes no memory for it. The tween dies with this component (OnDestroy).
      .OnComplete([this] {
        // The count runs in floats, which hold whole numbers exactly only up to 16777216, so the
        // final text comes from the integer.
        SetEarnedText(m_Earned);
        GetWorld().Services().audio->PlaySound(engine::Sounds::Coin, 0.8f);
        if (engine::RectTransform* b = MultiplierBadge.Get())
          engine::DOScale(b->GetTransform(), glm::vec3(1.0f), 0.3f).SetEase(engine::Ease::OutBack).SetUpdate(true);
      });
}

PP_COMPONENT_TYPE(LevelReward) {
  t.Field("EarnedText", &LevelReward::EarnedText);
  t.Field("MultiplierText", &LevelReward::MultiplierText);
  t.Field("MultiplierBadge", &LevelReward::MultiplierBadge);
  t.Field("StartDelay", &LevelReward::StartDelay);
  t.Field("CountSeconds", &LevelReward::CountSeconds);
  // The ranges are tested in negated form so that NaN, which fails every comparison, is rejected
  // too.
  t.Check([](const LevelReward& r) -> std::string {
    if (!(r.StartDelay >= 0.0f && r.StartDelay <= 10.0f)) return "StartDelay: expected real seconds from 0 to 10";
    if (!(r.CountSeconds > 0.0f && r.CountSeconds <= 10.0f)) return "CountSeconds: expected real seconds above 0, at most 10";
    return "";
  });
}
