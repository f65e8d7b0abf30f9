#pragma once
// A carrier: walks along its own forward axis while free, bobs its shoulders for the rider,
// falls at ground volumes and vanishes at the finish line unless targeted or ridden.
#include <glm/glm.hpp>

#include "engine/core/callback.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace engine {
class Animator;
}

class NPCController : public engine::Component {
 public:
  float m_Speed = 3.0f;  // units per second along the carrier's forward axis
  engine::Ref<engine::GameObject> m_FollowItem;
  bool m_Destroyable = false;

  void SetSpeed(float speed);
  void GroundFuncs();
  void Stop() { m_Empty = false; }
  void StopMove();
  [[nodiscard]] float Speed() const { return m_Speed; }
  [[nodiscard]] bool IsEmpty() const { return m_Empty; }
  // True from the moment a ground volume made him fall.
  [[nodiscard]] bool IsFalling() const { return m_Falling; }
  glm::vec3 GetFollowItemDifference();
  void SetDestroyable(bool isDestroyable) { m_Destroyable = isDestroyable; }

  void OnStart() override;
  void OnDestroy() override;
  void OnUpdate() override;
  void OnTriggerEnter(engine::Collider& other) override;

 private:
  bool m_Empty = true;
  bool m_Falling = false;
  glm::vec3 m_InitialValues{0.0f};
  bool m_IsFirst = true;
  engine::SubscriptionId m_EndGameSubscription = 0;  // to the player's EndGame; 0 while not subscribed
  engine::Ref<engine::Animator> m_NPCAnimator;
};
PP_COMPONENT_TYPE(NPCController);
