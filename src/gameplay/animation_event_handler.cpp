#include "gameplay/animation_event_handler.h"

#include "engine/anim/animator.h"
#include "engine/graphics/mesh_renderer.h"
#include "engine/graphics/particle_emitter.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics.h"
#include "engine/scene/world.h"
#include "engine/serial/type_registry.h"
#include "engine/services/audio.h"
#include "engine/services/trace.h"
#include "feedback/vibration_manager.h"
#include "game/game_manager.h"
#include "game/level.h"
#include "gameplay/player_controller.h"
#include "shared/constants.h"
#include "shared/game_state.h"
#include "shared/tags.h"

void AnimationEventHandler::OnStart() { m_Animator = Object().GetComponentInChildren<engine::Animator>(true); }

void AnimationEventHandler::SetMoney() {
  if (engine::Animator* a = m_Animator.Get()) a->SetBool(Constants::Money, true);
}

void AnimationEventHandler::Burst(engine::GameObject* holder) {
  if (!holder) return;
  if (auto* p = holder->GetComponentInChildren<engine::ParticleEmitter>(true)) p->Play();
}

void AnimationEventHandler::LeftHandParticle() { Burst(m_LeftHandParticle.Get()); }
void AnimationEventHandler::RightHandParticle() { Burst(m_RightHandParticle.Get()); }

void AnimationEventHandler::DroppedOnFloor() {
  if (engine::Animator* a = m_Animator.Get()) a->SetBool(Constants::Walk, true);
  if (PlayerController* p = PlayerController::Instance()) p->WalkFuncs();
}

void AnimationEventHandler::Stair(int index, float multiplier) {
  GameManager* gm = GameManager::Instance();
  Level* level = gm ? gm->CurrentLevel.Get() : nullptr;
  if (level && index < static_cast<int>(level->Stairs.size()))
    if (engine::GameObject* stair = level->Stairs[static_cast<size_t>(index)].Get()) {
      std::vector<engine::MeshRenderer*> rs;
      stair->GetComponentsInChildren<engine::MeshRenderer>(rs, true);
      for (auto* r : rs) r->Material = m_StairsMat;
    }
  if (VibrationManager* vm = VibrationManager::Instance()) vm->VibrateSteps();
  // Each stair ticks a little higher than the one below.
  engine::GetAudioService().PlaySound(engine::Sounds::Step, 0.8f, 1.0f + 0.08f * static_cast<float>(index));
  if (PlayerController* p = PlayerController::Instance()) p->m_Multiplier = multiplier;
  engine::Trace::Event("stair", {{"index", index}, {"multiplier", multiplier}});
}

void PlayerManager::OnStart() {
  m_PlayerAnimator = Object().GetComponentInChildren<engine::Animator>(true);
  if (GameManager* gm = GameManager::Instance()) {
    gm->GameStateChanged.Add([this](GameState s) { StartAnimation(s); }, this);
    m_Subscribed = true;
  }
}

void PlayerManager::OnDisable() {
  if (!m_Subscribed) return;
  if (GameManager* gm = GameManager::Instance()) gm->GameStateChanged.RemoveOwner(this);
  m_Subscribed = false;
}

void PlayerManager::StartAnimation(GameState state) {
  if (state != GameState::Playing) return;
  if (engine::Animator* a = m_PlayerAnimator.Get()) {
    // A level reset right before play (the next level, a restart) has already played "Idle"; its
    // pending "Restart" would take her back there from the ride "Start" begins, for the whole level.
    a->ResetTrigger(Constants::Restart);
    a->SetTrigger(Constants::Start);
  }
}

void PlayerManager::FixPositions() {
  if (PlayerController* p = PlayerController::Instance()) p->FixPositions();
}

void PlayerManager::OnCollisionEnter(engine::Collision& collision) {
  PlayerController* p = Object().GetComponent<PlayerController>();
  if (!p || !collision.gameObject) return;
  const bool landed = collision.gameObject->CompareTag(Tags::Stuckable);
  p->OnBodyCollision(*collision.gameObject);
  if (landed) Invoke("FixPositions", 0.55f);
}

void CameraPosition::OnUpdate() {
  engine::Transform* parent = GetTransform().Parent();
  if (!parent) return;
  const glm::vec3 p = parent->Position();
  GetTransform().SetPosition({p.x * 0.5f, p.y + 1.0f, p.z});
}

PP_COMPONENT_TYPE(AnimationEventHandler) {
  t.Field("m_LeftHandParticle", &AnimationEventHandler::m_LeftHandParticle);
  t.Field("m_RightHandParticle", &AnimationEventHandler::m_RightHandParticle);
  t.Field("m_StairsMat", &AnimationEventHandler::m_StairsMat);
  t.Method("SetMoney", &AnimationEventHandler::SetMoney);
  t.Method("LeftHandParticle", &AnimationEventHandler::LeftHandParticle);
  t.Method("RightHandParticle", &AnimationEventHandler::RightHandParticle);
  t.Method("DroppedOnFloor", &AnimationEventHandler::DroppedOnFloor);
  t.Method("StairColorChangex1", &AnimationEventHandler::StairColorChangex1);
  t.Method("StairColorChangex2", &AnimationEventHandler::StairColorChangex2);
  t.Method("StairColorChangex3", &AnimationEventHandler::StairColorChangex3);
  t.Method("StairColorChangex4", &AnimationEventHandler::StairColorChangex4);
  t.Method("StairColorChangex5", &AnimationEventHandler::StairColorChangex5);
  t.Method("StairColorChangex6", &AnimationEventHandler::StairColorChangex6);
  t.Method("StairColorChangex7", &AnimationEventHandler::StairColorChangex7);
  t.Method("StairColorChangex8", &AnimationEventHandler::StairColorChangex8);
  t.Method("StairColorChangex10", &AnimationEventHandler::StairColorChangex10);
}
PP_COMPONENT_TYPE(PlayerManager) { t.Method("FixPositions", &PlayerManager::FixPositions); }
PP_COMPONENT_TYPE(CameraPosition) {}
