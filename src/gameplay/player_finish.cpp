// PlayerController: the finish line, the walk to the staircase, the climb and the level's end.
#include "engine/anim/animator.h"
#include "engine/physics/collider.h"
#include "engine/scene/world.h"
#include "engine/tween/transform_tweens.h"
#include "feedback/camera_manager.h"
#include "game/game_manager.h"
#include "gameplay/live_level.h"
#include "gameplay/npc_manager.h"
#include "gameplay/player_controller.h"
#include "shared/camera_type.h"
#include "shared/constants.h"
#include "shared/tags.h"
#include "ui/gui_manager.h"

// Turns the trigger hits at a level's end into one sequence. The finish line runs FinishFuncs,
// which sets m_EndGame, and the stairs trigger does nothing until that is set. The stairs then
// stop her and start StartStackMoney, whose payout ends in FinishingGame and, half a second later,
// ProgressGame. If she crosses the line with no carrier under her, m_CheckForCollision records the
// finish as pending.
void PlayerController::OnTriggerEnter(engine::Collider& other) {
  engine::GameObject& obj = other.Object();
  if (obj.CompareTag(Tags::Finish)) {
    other.SetEnabled(false);
    if (!m_LastChild.Get()) {
      m_CheckForCollision = true;
    } else {
      FinishFuncs();
    }
  } else if (obj.CompareTag(Tags::StairsStart)) {
    if (!m_EndGame) return;
    m_Speed = 0.0f;
    if (CameraManager* cm = CameraManager::Instance()) cm->ChangeCamera(CameraType::GameEndingCam);
    other.SetEnabled(false);
    if (engine::Animator* anim = GetAnimator()) {
      anim->SetBool(Constants::StartClimbing, true);
      // Holds the climb on its first pose while the bills pile up; StartStackMoney sets the speed
      // back to 1 when the stack is complete.
      anim->Speed = 0.0f;
      anim->ApplyRootMotion = true;
    }
    StartRoutine(StartStackMoney());
  } else if (obj.CompareTag(Tags::EndingTrigger)) {
    m_DeathCause = "EndingTrigger";
    Die();
  }
}

void PlayerController::FinishFuncs() {
  // One finish per level: ResetPosAndChild clears the flag again.
  if (m_FinishDone) return;
  m_FinishDone = true;
  m_CheckForCollision = false;
  engine::GameObject* ridden = m_LastChild.Get();
  if (ridden) {
    if (auto* wallet = ridden->GetComponent<NPCManager>()) wallet->StopDecreasing();
    if (auto* a = ridden->GetComponentInChildren<engine::Animator>(true)) a->SetBool(Constants::NPCWalk, true);
  }
  engine::Animator* anim = GetAnimator();
  if (anim) {
    anim->SetBool(Constants::NoMoney, true);
    anim->SetBool(Constants::JumpingReady, false);
  }
  if (engine::GameObject* female = m_FemaleObj.Get()) {
    engine::Transform* ft = &female->GetTransform();
    engine::DOLocalMove(*ft, {0, 0, 0}, 0.1f).OnComplete([ft] { engine::DOLocalMoveZ(*ft, -0.25f, 0.1f); });
  }
  GetWorld().GetTime().SetTimeScale(1.0f);
  GetWorld().GetTime().SetFixedDeltaTime(defaultFixedDeltaTime);
  m_InputStarted = false;
  if (EndGame.HasSubscribers()) EndGame.Invoke();
  // Also ends the DecreaseMoney loop, so running out of money can't kill her past the line.
  m_EndGame = true;
  SetMarkerShown(false);
  RestartExclamation();
  if (ridden) {
    engine::GameObject* level = LiveLevelRoot();
    ridden->GetTransform().SetParent(level ? &level->GetTransform() : nullptr, true);
    engine::DOMoveY(ridden->GetTransform(), 0.0f, 0.1f);
    if (auto* a = ridden->GetComponentInChildren<engine::Animator>(true)) a->SetBool(Constants::LevelEnd, true);
    if (auto* col = ridden->GetComponent<engine::Collider>()) col->SetEnabled(false);
  }
  if (anim) anim->SetTrigger(Constants::LevelEnd);
  // The target is fixed now, not when the delay ends: from local z 10 she moves to 11.42 between
  // 0.55 and 0.70 s.
  engine::DOLocalMoveZ(GetTransform(), GetTransform().LocalPosition().z + 1.42f, 0.15f).SetDelay(0.55f);
  m_Speed = 0.0f;
}

void PlayerController::FinishingGame() {
  // The payout has already handed over the plain amount, so only the multiplier's extra is added:
  // 100 at multiplier 3 gives 200 more, at 1 nothing.
  if (GuiManager* gui = GuiManager::Instance())
    gui->EndGameDollar(m_Multiplier * static_cast<float>(m_levelEndEarnedMoney) - static_cast<float>(m_levelEndEarnedMoney));
  if (engine::Animator* anim = GetAnimator()) {
    anim->ApplyRootMotion = false;
    anim->Speed = 1.0f;
    anim->SetBool(Constants::Victory, true);
  }
  // DestroyMoney stops with up to three bills left; they go here.
  if (engine::GameObject* stack = m_MoneyStackRef.Get()) stack->DestroyAllChildren();
  Invoke("ProgressGame", 0.5f);
}

void PlayerController::ProgressGame() {
  if (GameManager* gm = GameManager::Instance()) gm->ProgressGame();
}
