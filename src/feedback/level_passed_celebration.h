#pragma once
// Binds the celebration services to the game flow: entering LevelPassed starts the confetti
// (ConfettiManager) and plays the success sound (AudioManager); every level load hides the
// confetti again. Each service is optional: a missing one is skipped.
//
// Subscribes to the scene's GameManager before its first frame; a scene without a GameManager
// logs one error and celebrates nothing.
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "shared/game_state.h"

class GameManager;

class LevelPassedCelebration : public engine::Component {
 public:
  void OnStart() override;
  void OnDestroy() override;

 private:
  void OnGameStateChanged(GameState state);
  void OnLevelLoaded();

  engine::Ref<GameManager> m_GameManager;
};
PP_COMPONENT_TYPE(LevelPassedCelebration);
