/*
 * Starts analytics first, then a routine that suspends for DelaySeconds before it asks the World
 * for GameScene.
 */
#include "game/intro.h"

#include "analytics/analytics.h"
#include "engine/scene/world.h"
#include "engine/serial/type_registry.h"

void Intro::OnStart() {
  Varnox::Analytics::Instance(GetWorld())->Init();
  StartRoutine(LoadGame());
}

engine::Routine Intro::LoadGame() {
  co_await engine::Seconds{DelaySeconds};
  GetWorld().LoadScene(GameScene);
}

PP_COMPONENT_TYPE(Intro) {}
