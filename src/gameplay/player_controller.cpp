/*
 * Publishes the player as a singleton, prepares what she needs for play and registers her fields
 * and methods by name. OnCreate makes her reachable and installs the reset hook; OnStart then
 * resolves the references, dot renderers and spare bills that the aim and payout code use later.
 * The accessors turn stored references into plain pointers that can be null, so callers test them.
 */
#include "gameplay/player_controller.h"

#include <vector>

#include "engine/anim/animator.h"
#include "engine/graphics/mesh_renderer.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/world.h"
#include "engine/serial/object_template.h"
#include "engine/serial/resource_store.h"
#include "engine/serial/type_registry.h"
#include "game/game_manager.h"
#include "gameplay/npc_controller.h"

// The controller's concerns have a file each: player_aim.cpp (aim, throw, landing),
// player_money.cpp (level money, warning sign, bill stack), player_finish.cpp (finish line,
// staircase, payout) and player_reset.cpp (reset, fall, death).

void PlayerController::OnCreate() {
  m_Instance = this;
  // The hook captures nothing and looks the player up at each call, so it holds no pointer that
  // could outlive her.
  GameManager::PlayerResetHook = [] {
    if (PlayerController* p = PlayerController::Instance()) p->ResetPosAndChild();
  };
}

void PlayerController::OnDestroy() {
  // Only the published instance clears the shared state; another one going away must not unhook
  // the live player.
  if (m_Instance == this) {
    m_Instance = nullptr;
    GameManager::PlayerResetHook = nullptr;
  }
}

void PlayerController::OnStart() {
  // Must be read before the first aim, which shortens the physics step along with the time scale:
  // 0.02 becomes 0.003 at 0.15. The aim code restores this value on release.
  defaultFixedDeltaTime = GetWorld().GetTime().FixedDeltaTime();
  rb = Object().GetComponent<engine::Rigidbody>();
  m_Animator = Object().GetComponentInChildren<engine::Animator>(true);
  UpdateSphereScales();
  // Found once: the dots change colour in play, which must not search (and allocate).
  std::vector<engine::MeshRenderer*> rs;
  for (auto& dot : m_LineSpheres)
    if (engine::GameObject* d = dot.Get()) d->GetComponentsInChildren<engine::MeshRenderer>(rs, true);
  m_DotRenderers.assign(rs.begin(), rs.end());
  m_BillTemplate = GetWorld().Resources().LoadTemplate(m_MoneyStackObj);
  m_BillPool.Fill(GetWorld(), m_BillTemplate, PayoutBills(), MoneyStack());
}

engine::GameObject* PlayerController::LastChild() const { return m_LastChild.Get(); }
engine::Transform* PlayerController::MoneyStack() const {
  engine::GameObject* stack = m_MoneyStackRef.Get();
  return stack ? &stack->GetTransform() : nullptr;
}
// May name a carrier whose mark has been withdrawn; m_IfTargetPossible tells whether it still
// counts.
NPCController* PlayerController::PossibleTarget() const { return m_PossibleTarget.Get(); }
engine::Animator* PlayerController::GetAnimator() const { return m_Animator.Get(); }
engine::Rigidbody* PlayerController::Body() const { return rb.Get(); }

// The order of her children matters: child 0 is the seat, and HandleInput takes fewer than three
// children to mean she is in the air.
engine::Transform* PlayerController::ChildAt(int index) const { return GetTransform().GetChild(index); }

// Adds to the scale each dot already has: dot 0 keeps its size and dot 19 grows by 0.19. A second
// call would enlarge them again.
void PlayerController::UpdateSphereScales() {
  for (int i = 0; i < 20 && i < static_cast<int>(m_LineSpheres.size()); ++i) {
    if (engine::GameObject* dot = m_LineSpheres[static_cast<size_t>(i)].Get()) {
      engine::Transform& t = dot->GetTransform();
      t.SetLocalScale(t.LocalScale() + glm::vec3(0.01f * static_cast<float>(i)));
    }
  }
}

PP_COMPONENT_TYPE(PlayerController) {
  t.Field("m_ForceMultiplier", &PlayerController::m_ForceMultiplier);
  t.Field("m_LineSegmentCount", &PlayerController::m_LineSegmentCount);
  t.Field("m_LineSpheres", &PlayerController::m_LineSpheres);
  t.Field("m_TargetObject", &PlayerController::m_TargetObject);
  t.Field("m_InitialCarrier", &PlayerController::m_InitialCarrier);
  t.Field("m_MoneyText", &PlayerController::m_MoneyText);
  t.Field("m_Speed", &PlayerController::m_Speed);
  t.Field("m_Exclamation", &PlayerController::m_Exclamation);
  t.Field("m_ExclamationSpeed", &PlayerController::m_ExclamationSpeed);
  t.Field("m_FemaleObj", &PlayerController::m_FemaleObj);
  t.Field("m_Root", &PlayerController::m_Root);
  t.Field("m_MoneyStackRef", &PlayerController::m_MoneyStackRef);
  t.Field("m_MoneyStackObj", &PlayerController::m_MoneyStackObj);
  t.Field("m_MoneyBar", &PlayerController::m_MoneyBar);
  // Invoke takes a method by its name, as SetTargetPossiblity does with "FinishFuncs", so these
  // strings must stay in step with such calls.
  t.Method("DrawExclamation", &PlayerController::DrawExclamation);
  t.Method("FasterExclamation", &PlayerController::FasterExclamation);
  t.Method("DestroyOneMoney", &PlayerController::DestroyOneMoney);
  t.Method("DestroyMoney", &PlayerController::DestroyMoney);
  t.Method("ProgressGame", &PlayerController::ProgressGame);
  t.Method("SetDamping", &PlayerController::SetDamping);
  t.Method("FinishFuncs", &PlayerController::FinishFuncs);
  t.Method("StackMoney", &PlayerController::StackMoney);
  t.Method("FixPositions", &PlayerController::FixPositions);
}
