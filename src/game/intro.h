#pragma once
// The boot scene's component: makes sure the analytics sender exists (which also brings the
// social service up), waits one second of game time, then replaces the boot scene with "Game".
#include "engine/scene/component.h"
#include "engine/time/routine.h"

class Intro : public engine::Component {
 public:
  static constexpr const char* GameScene = "Game";
  static constexpr float DelaySeconds = 1.0f;

  void OnStart() override;

 private:
  engine::Routine LoadGame();
};
PP_COMPONENT_TYPE(Intro);
