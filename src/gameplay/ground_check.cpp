/*
 * When a collider with the carrier probe's tag enters, hands the fall to the NPCController on the
 * probe's direct parent; other colliders are ignored.
 */
#include "gameplay/ground_check.h"

#include "engine/physics/collider.h"
#include "engine/serial/type_registry.h"
#include "gameplay/npc_controller.h"
#include "shared/tags.h"

void GroundCheck::OnTriggerEnter(engine::Collider& other) {
  engine::GameObject& obj = other.Object();
  if (!obj.CompareTag(Tags::GroundCheckNPC)) return;
  engine::Transform* parent = obj.GetTransform().Parent();
  if (!parent) return;
  if (auto* npc = parent->Object().GetComponent<NPCController>()) npc->GroundFuncs();
}

PP_COMPONENT_TYPE(GroundCheck) {}
