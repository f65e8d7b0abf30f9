/*
 * Turns named, argument-free animation events into effects on the rider, the level and the player
 * controller. The hand and money events touch only the rider's own objects, while the stair events
 * all run through Stair with a fixed index and multiplier. Targets are looked up at the moment of
 * the event, and a missing manager, level or stair skips just its own part.
 */
#include "gameplay/animation_event_handler.h"

#include "engine/anim/animator.h"
#include "engine/graphics/mesh_renderer.h"
#include "engine/graphics/particle_emitter.h"
#include "engine/scene/world.h"
#include "engine/serial/type_registry.h"
#include "engine/services/audio.h"
#include "engine/services/trace.h"
#include "feedback/vibration_manager.h"
#include "game/game_manager.h"
#include "game/level.h"
#include "gameplay/player_controller.h"
#include "shared/constants.h"

// The animator is looked up once and kept as a reference; the events that use it test it again, so
// before this runs they simply leave the pose alone.
void AnimationEventHandler::OnStart() { m_Animator = Object().GetComponentInChildren<engine::Animator>(true); }

void AnimationEventHandler::SetMoney() {
  if (engine::Animator* a = m_Animator.Get()) a->SetBool(Constants::Money, true);
}

// Plays the first emitter found on the holder or below it; an unassigned holder or one without an
// emitter does nothing.
void AnimationEventHandler::Burst(engine::GameObject* holder) {
  if (!holder) return;
  if (auto* p = holder->GetComponentInChildren<engine::ParticleEmitter>(true)) p->Play();
}

void AnimationEventHandler::LeftHandParticle() { Burst(m_LeftHandParticle.Get()); }
void AnimationEventHandler::RightHandParticle() { Burst(m_RightHandParticle.Get()); }

// The walk pose and the controller's walking state change in the same event, so the animation and
// the movement switch together.
void AnimationEventHandler::DroppedOnFloor() {
  if (engine::Animator* a = m_Animator.Get()) a->SetBool(Constants::Walk, true);
  if (PlayerController* p = PlayerController::Instance()) p->WalkFuncs();
}

namespace {
// Walks the stair in place: stepping on it is a play frame, which must not allocate.
void SetMaterialBelow(engine::GameObject& obj, const std::string& material) {
  for (const auto& c : obj.Components())
    if (auto* r = dynamic_cast<engine::MeshRenderer*>(c.get())) r->Material = material;
  // Recursion covers the whole subtree, so a stair built from several meshes changes as one.
  for (engine::Transform* child : obj.GetTransform().Children()) SetMaterialBelow(child->Object(), material);
}
}  // namespace

// The callers pass 0 to 8, and only the upper bound is checked here. The step sound's pitch
// follows the index: 1.0 on the first stair, 1.24 on the fourth, 1.64 on the ninth.
void AnimationEventHandler::Stair(int index, float multiplier) {
  GameManager* gm = GameManager::Instance();
  Level* level = gm ? gm->CurrentLevel.Get() : nullptr;
  // A level with fewer stairs loses only the recolouring; vibration, sound and multiplier still
  // follow.
  if (level && index < static_cast<int>(level->Stairs.size()))
    if (engine::GameObject* stair = level->Stairs[static_cast<size_t>(index)].Get()) {
      SetMaterialBelow(*stair, m_StairsMat);
    }
  if (VibrationManager* vm = VibrationManager::Instance(GetWorld())) vm->VibrateSteps();
  // Each stair ticks a little higher than the one below.
  GetWorld().Services().audio->PlaySound(engine::Sounds::Step, 0.8f, 1.0f + 0.08f * static_cast<float>(index));
  // Overwrites rather than accumulates, so the last stair reached decides the multiplier.
  if (PlayerController* p = PlayerController::Instance()) p->m_Multiplier = multiplier;
  GetWorld().Services().trace->Event("stair", {{"index", index}, {"multiplier", multiplier}});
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
  // There is no x9: this name stands for the ninth stair, index 8, with multiplier 2.0.
  t.Method("StairColorChangex10", &AnimationEventHandler::StairColorChangex10);
}
