// PlayerController: the reset onto a level's start point, the fall and the death.
#include "engine/anim/animator.h"
#include "engine/physics/ragdoll.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/world.h"
#include "engine/serial/object_template.h"
#include "engine/serial/resource_store.h"
#include "engine/services/audio.h"
#include "engine/services/trace.h"
#include "engine/tween/transform_tweens.h"
#include "engine/tween/tween_engine.h"
#include "feedback/camera_manager.h"
#include "game/game_manager.h"
#include "game/level.h"
#include "gameplay/npc_manager.h"
#include "gameplay/player_controller.h"
#include "shared/camera_type.h"
#include "shared/constants.h"

void PlayerController::ResetPosAndChild() {
  m_CheckForCollision = false;
  StopAllRoutines();
  CancelInvoke();
  GetWorld().Tweens().Kill(&GetTransform());
  if (engine::GameObject* stack = m_MoneyStackRef.Get()) stack->DestroyAllChildren();
  if (engine::GameObject* ridden = m_LastChild.Get())
    if (auto* wallet = ridden->GetComponent<NPCManager>()) wallet->StopDecreasing();
  m_LevelEarnedMoney = 0.0f;
  m_LosingMoney = false;
  SetMoneyText(0);  // a new level starts from nothing, so the counter says so at once
  if (engine::GameObject* marker = m_TargetObject.Get()) marker->GetTransform().SetParent(&GetTransform(), true);
  if (m_DoesHaveChild)
    if (engine::GameObject* ridden = m_LastChild.Get()) GetWorld().Destroy(ridden);
  m_DoesHaveChild = false;
  m_LastChild = nullptr;
  // Stale targets of the destroyed level must never be thrown at.
  m_PossibleTarget = nullptr;
  m_IfTargetPossible = false;
  // The multiplier belongs to one level's staircase.
  m_Multiplier = 1.0f;
  m_FinishDone = false;
  m_Dead = false;
  // The bills of this level's payout are made now, while it loads, not in play.
  m_BillPool.Fill(GetWorld(), m_BillTemplate, PayoutBills(), MoneyStack());
  if (auto tpl = GetWorld().Resources().LoadTemplate(m_InitialCarrier)) tpl->Instantiate(GetWorld(), &GetTransform());
  m_IsThrown = false;
  HideTrajectory();
  if (engine::Animator* anim = GetAnimator()) {
    anim->SetEnabled(true);
    anim->Play("Idle");
    anim->SetTrigger(Constants::Restart);
    for (const char* b : {Constants::Fall, Constants::NoMoney, Constants::StartClimbing, Constants::Victory, Constants::Walk})
      anim->SetBool(b, false);
    anim->ResetTrigger(Constants::LevelEnd);
    anim->ApplyRootMotion = false;
    anim->Speed = 1.0f;
  }
  // The ragdoll goes back to its authored pose so the reloaded rider animates again.
  if (engine::GameObject* root = m_Root.Get())
    if (auto* rag = root->GetComponentInParent<engine::Ragdoll>()) rag->ResetToAuthored();
  if (engine::GameObject* bar = m_MoneyBar.Get()) bar->SetActive(true);
  SetMarkerShown(true);
  if (engine::GameObject* female = m_FemaleObj.Get()) {
    female->GetTransform().SetLocalPosition({0, 0, 0});
    female->GetTransform().SetLocalRotation(glm::quat(1, 0, 0, 0));
  }
  m_Speed = 5.0f;
  // Dynamic and at rest inside the new first carrier: the next physics step reports the touch,
  // and that landing is what makes the carrier ridden.
  if (engine::Rigidbody* body = rb.Get()) {
    body->IsKinematic = false;
    body->SetVelocity({0, 0, 0});
  }
  RestartExclamation();
  if (CameraManager* cm = CameraManager::Instance()) cm->ChangeCamera(CameraType::MainCam);
  GameManager* gm = GameManager::Instance();
  if (gm && gm->CurrentLevel)
    if (engine::GameObject* start = gm->CurrentLevel->StartPoint().Get()) GetTransform().SetPosition(start->GetTransform().Position());
  GetTransform().SetRotation(glm::quat(1, 0, 0, 0));
  if (engine::Rigidbody* body = rb.Get()) body->MovePosition(GetTransform().Position());
  m_EndGame = false;
  Invoke("SetDamping", 0.1f);
}

void PlayerController::SetDamping() {
  if (engine::Animator* anim = GetAnimator()) anim->ResetTrigger(Constants::Restart);
  if (CameraManager* cm = CameraManager::Instance()) cm->SetMainDamping(glm::vec3(1.0f));
}

void PlayerController::FallFunc() {
  if (engine::Animator* anim = GetAnimator()) anim->SetBool(Constants::Fall, true);
  EndAim();
}

void PlayerController::Die() {
  EndAim();
  // A death can be reached twice in one life (a kill volume after the money ran out); the
  // second one must not collapse or schedule anything again.
  if (m_Dead) return;
  m_Dead = true;
  TurnToRagdoll();
  if (engine::GameObject* ridden = m_LastChild.Get())
    if (auto* wallet = ridden->GetComponent<NPCManager>()) wallet->TurnToRagdoll();
  m_Speed = 0.0f;
  // Her money and its warning go down with her: nothing stays floating where she was.
  if (engine::GameObject* bar = m_MoneyBar.Get()) bar->SetActive(false);
  SetMarkerShown(false);
  GetWorld().Services().audio->PlaySound(engine::Sounds::Death);
  GetWorld().Services().trace->Event("death", {{"cause", m_DeathCause}});
  if (GameManager* gm = GameManager::Instance()) gm->GameOverAfterASecond();
  if (CameraManager* cm = CameraManager::Instance()) cm->SetMainDamping(glm::vec3(0.0f));
}

void PlayerController::TurnToRagdoll() {
  if (engine::Animator* anim = GetAnimator()) anim->SetEnabled(false);
  if (engine::GameObject* root = m_Root.Get())
    if (auto* rag = root->GetComponentInParent<engine::Ragdoll>()) {
      rag->SetRagdollActive(true);
      rag->SetCollidersEnabled(true);
    }
}
