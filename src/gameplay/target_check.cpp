/*
 * Passes the marker's trigger contacts on to the player as the possible throw target, set on entry
 * and cleared on exit.
 */
#include "gameplay/target_check.h"

#include "engine/physics/collider.h"
#include "engine/serial/type_registry.h"
#include "gameplay/npc_controller.h"
#include "gameplay/player_controller.h"
#include "shared/tags.h"

void TargetCheck::OnTriggerEnter(engine::Collider& other) {
  // Other tags leave the current target as it was.
  if (!other.Object().CompareTag(Tags::Stuckable)) return;
  if (PlayerController* p = PlayerController::Instance()) p->SetTargetPossiblity(true, other.Object().GetComponent<NPCController>());
}

void TargetCheck::OnTriggerExit(engine::Collider& other) {
  if (PlayerController* p = PlayerController::Instance()) p->SetTargetPossiblity(false, nullptr);
}

PP_COMPONENT_TYPE(TargetCheck) {}
