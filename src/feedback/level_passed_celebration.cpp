/*
 * Two subscriptions on the game manager, owned by this component, drive everything here: a change
 * to LevelPassed starts confetti and sound, and a level load resets the confetti. The handlers
 * look up both services at each event rather than keeping pointers to them.
 */
#include "feedback/level_passed_celebration.h"

#include "engine/core/log.h"
#include "engine/serial/type_registry.h"
#include "feedback/audio_manager.h"
#include "feedback/confetti_manager.h"
#include "game/game_manager.h"

void LevelPassedCelebration::OnStart() {
  GameManager* gm = GameManager::Instance();
  if (!gm) {
    engine::Log::Error("LevelPassedCelebration: the scene has no GameManager; levels pass without confetti or sound");
    return;
  }
  m_GameManager = gm;
  // Both lambdas capture this, so the owner argument matters: OnDestroy uses it to remove them
  // before the pointer dangles.
  gm->GameStateChanged.Add([this](GameState state) { OnGameStateChanged(state); }, this);
  gm->LevelLoaded.Add([this] { OnLevelLoaded(); }, this);
}

void LevelPassedCelebration::OnDestroy() {
  // The manager may have gone first (a scene unload sweeps both).
  if (GameManager* gm = m_GameManager.Get()) {
    gm->GameStateChanged.RemoveOwner(this);
    gm->LevelLoaded.RemoveOwner(this);
  }
}

void LevelPassedCelebration::OnGameStateChanged(GameState state) {
  if (state != GameState::LevelPassed) return;
  if (ConfettiManager* confetti = ConfettiManager::Instance()) confetti->StartConfetti();
  if (AudioManager* audio = AudioManager::Instance()) audio->PlaySuccessSound();
}

void LevelPassedCelebration::OnLevelLoaded() {
  // The reset also stops a burst sequence still running, so no late confetti appears in the new
  // level.
  if (ConfettiManager* confetti = ConfettiManager::Instance()) confetti->ResetConfettis();
}

PP_COMPONENT_TYPE(LevelPassedCelebration) {}
