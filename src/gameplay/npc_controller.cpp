/*
 * Walks a free carrier forward while the game is Playing, and destroys it when it drops too low or
 * reaches the finish. m_Empty gates the walk: Stop() clears it when the rider lands, and nothing
 * sets it back. The player is reached through her singleton, which may be null, so each use tests
 * it.
 */
#include "gameplay/npc_controller.h"

#include "engine/anim/animator.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/ragdoll.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/world.h"
#include "engine/serial/type_registry.h"
#include "game/game_manager.h"
#include "gameplay/player_controller.h"
#include "shared/constants.h"
#include "shared/tags.h"

void NPCController::OnStart() {
  m_NPCAnimator = Object().GetComponentInChildren<engine::Animator>(true);
  if (PlayerController* p = PlayerController::Instance()) {
    m_EndGameSubscription = p->EndGame.Add([this] { StopMove(); }, this);
  }
  if (engine::Animator* a = m_NPCAnimator.Get()) {
    // The animation follows the ground speed on two scales: 1.5 units per second plays at 1.0,
    // while the default 3.0 plays at 0.75.
    a->Speed = m_Speed < 2.0f ? m_Speed / 1.5f : m_Speed * 0.25f;
    if (m_Speed < 2.0f) a->SetBool(Constants::NPCWalk, true);
  }
  m_Destroyable = true;
}

void NPCController::OnDestroy() {
  // The callback holds a raw this, so it must leave the player's list before the carrier is gone.
  if (m_EndGameSubscription != 0)
    if (PlayerController* p = PlayerController::Instance()) p->EndGame.Remove(m_EndGameSubscription, this);
}

void NPCController::OnUpdate() {
  if (!m_Empty) return;
  GameManager* gm = GameManager::Instance();
  engine::Transform& t = GetTransform();
  if (gm && gm->GameState() == GameState::Playing) t.SetPosition(t.Position() + t.Forward() * (m_Speed * GetWorld().GetTime().DeltaTime()));
  if (t.Position().y < -5.0f) GetWorld().Destroy(&Object());
}

void NPCController::SetSpeed(float speed) {
  if (engine::Animator* a = m_NPCAnimator.Get()) {
    a->Speed = speed;
    a->SetBool(Constants::NPCWalk, speed < 0.4f);
  }
}

void NPCController::GroundFuncs() {
  m_Falling = true;
  if (auto* body = Object().GetComponent<engine::Rigidbody>()) {
    body->IsKinematic = false;
    body->UseGravity = true;
  }
  if (auto* box = Object().GetComponent<engine::BoxCollider>()) box->SetEnabled(false);
  if (engine::Animator* a = m_NPCAnimator.Get()) a->SetBool(Constants::Fall, true);
  PlayerController* p = PlayerController::Instance();
  // PossibleTarget() still names the last marked carrier after the mark is withdrawn, so this can
  // also match the one she is riding.
  if (p && p->PossibleTarget() == this) {
    p->SetTargetPossiblity(false, nullptr);
    p->FallFunc();
  }
}

void NPCController::StopMove() {
  if (!m_Empty) return;
  if (engine::Animator* a = m_NPCAnimator.Get()) {
    a->SetBool(Constants::NPCWalk, true);
    a->SetBool(Constants::LevelEnd, true);
  }
  m_Speed = 0.0f;
}

glm::vec3 NPCController::GetFollowItemDifference() {
  engine::GameObject* follow = m_FollowItem.Get();
  if (!follow) return glm::vec3(0.0f);
  const glm::vec3 now = follow->GetTransform().Position();
  // The first call stores the baseline and returns zero; if y then goes from 1.50 to 1.56, the
  // result is (0, 0.06, 0).
  if (m_IsFirst) {
    m_InitialValues = now;
    m_IsFirst = false;
  }
  return {now.x - m_InitialValues.x, now.y - m_InitialValues.y, 0.0f};
}

void NPCController::OnTriggerEnter(engine::Collider& other) {
  // Throw and the landing clear m_Destroyable, so her target or mount passes the finish intact.
  if (!other.Object().CompareTag(Tags::Finish) || !m_Destroyable) return;
  if (PlayerController* p = PlayerController::Instance(); p && p->PossibleTarget() == this) p->SetTargetPossiblity(false, nullptr);
  GetWorld().Destroy(&Object());
}

PP_COMPONENT_TYPE(NPCController) {
  t.Field("m_Speed", &NPCController::m_Speed);
  t.Field("m_FollowItem", &NPCController::m_FollowItem);
}
