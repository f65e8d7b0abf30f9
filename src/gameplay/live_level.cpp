/*
 * Both queries read the GameManager instance on each call, so they follow a change of state or
 * level.
 */
#include "gameplay/live_level.h"

#include "game/game_manager.h"
#include "game/level.h"

bool IsPlaying() {
  GameManager* gm = GameManager::Instance();
  return gm && gm->GameState() == GameState::Playing;
}

engine::GameObject* LiveLevelRoot() {
  GameManager* gm = GameManager::Instance();
  if (!gm || !gm->CurrentLevel) return nullptr;
  return &gm->CurrentLevel->Object();
}
