#pragma once
// Receives the collisions of the player's body (the landing) and starts the rider's animation
// when play begins.
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace engine {
class Animator;
}  // namespace engine

enum class GameState;

class PlayerManager : public engine::Component {
 public:
  void StartAnimation(GameState state);
  void FixPositions();
  void OnStart() override;
  void OnDisable() override;
  void OnCollisionEnter(engine::Collision& collision) override;

 private:
  engine::Ref<engine::Animator> m_PlayerAnimator;
  bool m_Subscribed = false;
};
PP_COMPONENT_TYPE(PlayerManager);
