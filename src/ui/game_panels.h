#pragma once
// The four panels the GUI manager switches by game state. They only display; their buttons
// call the GUI manager's handlers.
#include <string>

#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace engine {
class Label;
class Image;
class RectTransform;
}  // namespace engine

enum class MainMenuType { TapToStart = 0, HoldMove = 1 };

class MainMenuPanel : public engine::Component {
 public:
  ::MainMenuType MainMenuType = ::MainMenuType::TapToStart;
  engine::Ref<engine::Label> TapToStartText;
  engine::Ref<engine::RectTransform> HoldMoveHand;
  engine::Ref<engine::Label> MoneyText;
  engine::Ref<engine::GameObject> HoldMoveContainer;

  void AnimateStart();
  void AnimateTapToStart();
  void AnimateHoldMove();
  void OnStart() override;
};
PP_COMPONENT_TYPE(MainMenuPanel);

class PlayPanel : public engine::Component {
 public:
  // Fills with the rider's way from the level's start point to its finish line.
  engine::Ref<engine::Image> ProgressBar;
  engine::Ref<engine::Label> LevelText;
  engine::Ref<engine::Label> MoneyText;
  engine::Ref<engine::RectTransform> CoinContainer;
  engine::Ref<engine::RectTransform> DollarContainer;
  std::string DollarUISign;  // template path of one flying dollar sign

  void UpdatePanel();
  void DollarUITween(float levelEarnedMoney);
  // The progress bar's fill for the current level and the rider's place on it.
  void UpdateProgress();
  void OnStart() override;
  void OnUpdate() override;
  void OnDestroy() override;

 private:
  bool m_Subscribed = false;
  engine::Ref<engine::GameObject> m_ProgressLevel;  // the level the finish line below belongs to
  engine::Ref<engine::GameObject> m_FinishLine;
};
PP_COMPONENT_TYPE(PlayPanel);

// The rider's progress along a level, 0 at `startZ` to 1 at `finishZ` (world z), clamped; 0
// when the finish is not ahead of the start.
[[nodiscard]] float LevelProgress(float startZ, float finishZ, float riderZ);

class LevelPassedPanel : public engine::Component {
 public:
  engine::Ref<engine::Label> LevelCompletedText;
  engine::Ref<engine::RectTransform> TapToNextLevelButton;

  void UpdatePanel();
  void AnimateTapToNextLevel();
};
PP_COMPONENT_TYPE(LevelPassedPanel);

class GameoverPanel : public engine::Component {
 public:
  engine::Ref<engine::RectTransform> TapToRestartButton;

  void UpdatePanel() { AnimateTapToRestart(); }
  void AnimateTapToRestart();
};
PP_COMPONENT_TYPE(GameoverPanel);

// Restarts a button's pulse: stop its tweens where they stand, scale 1, then 1 -> 1.2 over
// 0.9 s, forever, back and forth.
void PulseButton(engine::RectTransform& button);
