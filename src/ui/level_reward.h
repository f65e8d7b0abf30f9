#pragma once
// What a passed level earned, shown on the level-passed panel: the coins this level added to the
// balance count up from 0 (real time), then the multiplier of the stair she stopped on pops in.
//
// Lives on an object that stays active (the GUI root) and follows the game manager's states:
// entering Playing notes the balance the level starts from; entering LevelPassed counts the
// difference up. A scene without a GameManager logs one error and shows nothing.
#include <string>

#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace engine {
class Label;
class RectTransform;
}
class GameManager;
enum class GameState;

class LevelReward : public engine::Component {
 public:
  engine::Ref<engine::Label> EarnedText;      // "+137": the coins of this level
  engine::Ref<engine::Label> MultiplierText;  // "x1.4": the multiplier she reached
  engine::Ref<engine::RectTransform> MultiplierBadge;  // pops in around it once the count is done
  float StartDelay = 0.3f;    // real seconds after the panel appears
  float CountSeconds = 0.9f;  // real seconds of counting

  // What the count ends on (valid once LevelPassed is entered).
  [[nodiscard]] int Earned() const { return m_Earned; }
  [[nodiscard]] float Multiplier() const { return m_Multiplier; }

  void OnStart() override;
  void OnDestroy() override;

 private:
  void OnGameStateChanged(GameState state);
  void Count();
  void SetEarnedText(int coins);

  engine::Ref<GameManager> m_GameManager;
  int m_LevelStartCoins = 0;
  int m_Earned = 0;
  float m_Multiplier = 1.0f;
  float m_Counted = 0.0f;  // the tweened count
};
PP_COMPONENT_TYPE(LevelReward);

// "x1.4": a multiplier to one decimal, as the stairs show it.
[[nodiscard]] std::string FormatMultiplier(float multiplier);
