#pragma once
// Receives the rider's animation events: money pose, hand particles, the drop from the carrier
// and the nine staircase events that light a stair and set the multiplier.
#include <string>

#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace engine {
class Animator;
class ParticleEmitter;
}  // namespace engine

class AnimationEventHandler : public engine::Component {
 public:
  engine::Ref<engine::GameObject> m_LeftHandParticle;
  engine::Ref<engine::GameObject> m_RightHandParticle;
  std::string m_StairsMat = "glow";  // material a stair takes when the rider reaches it

  void SetMoney();
  void LeftHandParticle();
  void RightHandParticle();
  void DroppedOnFloor();
  void StairColorChangex1() { Stair(0, 1.0f); }
  void StairColorChangex2() { Stair(1, 1.1f); }
  void StairColorChangex3() { Stair(2, 1.2f); }
  void StairColorChangex4() { Stair(3, 1.3f); }
  void StairColorChangex5() { Stair(4, 1.4f); }
  void StairColorChangex6() { Stair(5, 1.5f); }
  void StairColorChangex7() { Stair(6, 1.6f); }
  void StairColorChangex8() { Stair(7, 1.7f); }
  void StairColorChangex10() { Stair(8, 2.0f); }

  void OnStart() override;

 private:
  void Stair(int index, float multiplier);
  void Burst(engine::GameObject* holder);
  engine::Ref<engine::Animator> m_Animator;
};
PP_COMPONENT_TYPE(AnimationEventHandler);
