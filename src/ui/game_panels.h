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

class PlayPanel : public engine::Component {
 public:
  engine::Ref<engine::Image> ProgressBar;
  engine::Ref<engine::Label> LevelText;
  engine::Ref<engine::Label> MoneyText;
  engine::Ref<engine::RectTransform> CoinContainer;
  engine::Ref<engine::RectTransform> DollarContainer;
  std::string DollarUISign;  // template path of one flying dollar sign

  void UpdatePanel();
  void DollarUITween(float levelEarnedMoney);
  void OnStart() override;
  void OnDestroy() override;

 private:
  bool m_Subscribed = false;
};

class LevelPassedPanel : public engine::Component {
 public:
  engine::Ref<engine::Label> LevelCompletedText;
  engine::Ref<engine::RectTransform> TapToNextLevelButton;

  void UpdatePanel();
  void AnimateTapToNextLevel();
};

class GameoverPanel : public engine::Component {
 public:
  engine::Ref<engine::RectTransform> TapToRestartButton;

  void UpdatePanel() { AnimateTapToRestart(); }
  void AnimateTapToRestart();
};

// Restarts a button's pulse: stop its tweens where they stand, scale 1, then 1 -> 1.2 over
// 0.9 s, forever, back and forth.
void PulseButton(engine::RectTransform& button);
