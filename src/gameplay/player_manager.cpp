#include "gameplay/player_manager.h"

#include "engine/anim/animator.h"
#include "engine/physics/collision.h"
#include "engine/serial/type_registry.h"
#include "game/game_manager.h"
#include "gameplay/player_controller.h"
#include "shared/constants.h"
#include "shared/game_state.h"
#include "shared/tags.h"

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

PP_COMPONENT_TYPE(PlayerManager) { t.Method("FixPositions", &PlayerManager::FixPositions); }
