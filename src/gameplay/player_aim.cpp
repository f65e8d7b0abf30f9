// PlayerController: the one-finger aim in slow motion, the ballistic throw and the landing.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/graphics/mesh_renderer.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/world.h"
#include "engine/services/audio.h"
#include "engine/services/trace.h"
#include "engine/tween/transform_tweens.h"
#include "feedback/camera_manager.h"
#include "feedback/vibration_manager.h"
#include "gameplay/live_level.h"
#include "gameplay/no_target_cue.h"
#include "gameplay/npc_controller.h"
#include "gameplay/npc_manager.h"
#include "gameplay/player_controller.h"
#include "shared/constants.h"
#include "shared/game_layers.h"
#include "shared/tags.h"

namespace {

// The dots' colours differ in brightness as well as hue, so the lock reads at a glance on any
// track colour (the dots' dark rim keeps both apart from the ground).
const glm::vec4 kGreen{0.25f, 1.0f, 0.35f, 1.0f};
const glm::vec4 kGrey{0.42f, 0.42f, 0.46f, 1.0f};
const glm::vec4 kRingFree{1.0f, 1.0f, 1.0f, 1.0f};

}  // namespace

void PlayerController::OnUpdate() {
  HandleInput();
  const bool aiming = m_InputStarted && IsPlaying() && !m_EndGame && !m_Dead;
  if (CameraManager* cm = CameraManager::Instance())
    cm->SetMainFraming(m_EndGame ? MainFraming::Finish : aiming ? MainFraming::Aim : MainFraming::Chase);
  // The ring marks where an aim would land: between aims it would only sit where the last one
  // left it.
  if (aiming != m_MarkerShown) SetMarkerShown(aiming);
}

void PlayerController::HandleInput() {
  // Dead, she takes no aim: the state stays Playing until the delayed game over.
  if (!IsPlaying() || m_EndGame || m_Dead) return;
  engine::Animator* anim = GetAnimator();
  if (GetWorld().GetInput().GetMouseButtonDown(0)) {
    if (GetTransform().ChildCount() < 3) return;  // in the air: the press is lost
    m_InputStarted = true;
    m_InitialPos = GetWorld().GetInput().MousePosition();
    if (anim) {
      anim->SetBool(Constants::Money, true);
      anim->SetBool(Constants::JumpingReady, true);
    }
  }
  if (!m_InputStarted) return;
  if (GetWorld().GetInput().GetMouseButton(0)) {
    if (anim) anim->SetBool(Constants::JumpingReady, true);
    GetWorld().GetTime().SetTimeScale(0.15f);
    GetWorld().GetTime().SetFixedDeltaTime(defaultFixedDeltaTime * GetWorld().GetTime().TimeScale());
    const glm::vec3 d = GetWorld().GetInput().MousePosition() - m_InitialPos;
    const float x = std::clamp(d.x, -200.0f, 200.0f);
    const float z = std::clamp(d.y, 1.0f / m_ForceMultiplier, 10.0f / m_ForceMultiplier);
    const glm::vec3 v = glm::vec3(x, 0.0f, z) * m_ForceMultiplier;
    m_NewPos = {v.x, 1.0f, v.z};
    if (engine::GameObject* marker = m_TargetObject.Get()) marker->GetTransform().SetLocalPosition({v.x, 1.0f, v.z});
    if (Calculation(m_NewPos)) UpdateTrajectory();
  }
  if (GetWorld().GetInput().GetMouseButtonUp(0) && m_InputStarted) {
    GetWorld().GetTime().SetTimeScale(1.0f);
    GetWorld().GetTime().SetFixedDeltaTime(defaultFixedDeltaTime);
    m_InputStarted = false;
    HideTrajectory();
    Throw(m_NewPos);
  }
}

bool PlayerController::Calculation(glm::vec3 newPos) {
  const float g = engine::PhysicsWorld::Of(GetWorld()).Gravity().y;
  const glm::vec3 p = GetTransform().Position();
  const glm::vec3 t = p + newPos;
  const glm::vec3 d(t.x - p.x, 0.0f, t.z - p.z);
  const float dy = t.y - p.y;
  const float h = std::sqrt(std::max(0.0f, t.z - p.z));
  const float tUp = std::sqrt(std::abs(2.0f * h / g));
  const float tDown = std::sqrt(std::abs(2.0f * (dy - h) / g));
  m_ThrowTime = tUp + tDown;
  if (!(m_ThrowTime >= 0.01f)) return false;
  m_ThrowVelocity = glm::vec3(0.0f, std::sqrt(std::abs(-2.0f * g * h)), 0.0f) + d / m_ThrowTime;
  return true;
}

void PlayerController::UpdateTrajectory() {
  if (m_ThrowTime < 0.01f) return;
  const glm::vec3 p = GetTransform().Position();
  const glm::vec3 gravity = engine::PhysicsWorld::Of(GetWorld()).Gravity();
  const int count = m_LineSegmentCount;
  for (int k = 3; k < count && k < static_cast<int>(m_LineSpheres.size()); ++k) {
    engine::GameObject* dot = m_LineSpheres[static_cast<size_t>(k)].Get();
    if (!dot) continue;
    const float t = (static_cast<float>(k) / static_cast<float>(count)) * m_ThrowTime;
    const glm::vec3 point = glm::vec3(p.x, p.y, p.z + 0.5f) + m_ThrowVelocity * t + gravity * (t * t * 0.5f);
    dot->GetTransform().SetPosition(point);
    dot->SetActive(true);
  }
}

void PlayerController::HideTrajectory() {
  for (auto& dot : m_LineSpheres)
    if (engine::GameObject* d = dot.Get()) d->SetActive(false);
}

void PlayerController::SetDotsColor(const glm::vec4& color) {
  for (auto& r : m_DotRenderers)
    if (engine::MeshRenderer* mr = r.Get()) mr->Color = color;
}

// The marker's ring (not its dark backing) turns green with the dots when a carrier is under it.
void PlayerController::SetMarkerColor(const glm::vec4& color) {
  engine::GameObject* marker = m_TargetObject.Get();
  if (!marker) return;
  if (engine::Transform* ring = marker->GetTransform().Find("Ring"))
    if (auto* r = ring->Object().GetComponent<engine::MeshRenderer>()) r->Color = color;
}

// The marker's ring and backing show only while an aim is held: never from the finish on, nor
// after her death.
void PlayerController::SetMarkerShown(bool shown) {
  m_MarkerShown = shown;
  if (engine::GameObject* marker = m_TargetObject.Get())
    marker->ForEachComponentInChildren<engine::MeshRenderer>([shown](engine::MeshRenderer& r) { r.SetEnabled(shown); }, true);
}

void PlayerController::SetTargetPossiblity(bool isPossible, NPCController* possibleTarget) {
  if (isPossible && possibleTarget && &possibleTarget->Object() != m_LastChild.Get()) {
    m_IfTargetPossible = true;
    m_PossibleTarget = possibleTarget;
    SetDotsColor(kGreen);
    SetMarkerColor(kGreen);
    return;
  }
  m_IfTargetPossible = false;
  SetDotsColor(kGrey);
  SetMarkerColor(kRingFree);
  // Over the line in the air, the finish waits for the report the landing makes. The marker, left
  // behind where the throw put it, also reports carriers walking out of it during the flight; the
  // finish run then would stop her target and she would miss him.
  if (m_CheckForCollision && !m_IsThrown) Invoke("FinishFuncs", GetWorld().GetTime().DeltaTime());
}

void PlayerController::Throw(glm::vec3 newPos) {
  engine::Animator* anim = GetAnimator();
  NPCController* target = m_PossibleTarget.Get();
  // A target left over from a destroyed level (or destroyed since) is no target.
  if (!m_IfTargetPossible || !target) {
    HideTrajectory();
    if (engine::GameObject* marker = m_TargetObject.Get()) {
      // The player sees where the aim ended and that nothing was there to jump onto.
      if (auto* cue = marker->GetComponent<NoTargetCue>()) cue->Show();
      marker->GetTransform().SetLocalPosition({0, 0, 0});
    }
    if (anim) anim->SetBool(Constants::JumpingReady, false);
    return;
  }
  if (VibrationManager* vm = VibrationManager::Instance(GetWorld())) vm->VibrateThrow();
  GetWorld().Services().audio->PlaySound(engine::Sounds::Jump);
  if (anim) {
    anim->SetBool(Constants::Jumping, true);
    anim->SetBool(Constants::Landed, false);
    anim->SetBool(Constants::NoMoney, false);
  }
  m_Speed = 5.0f;
  RestartExclamation();
  if (engine::Transform* c0 = ChildAt(0)) c0->SetLocalPosition({0, 0, 0});
  SetDoesHaveChild(false, nullptr);

  const float g = engine::PhysicsWorld::Of(GetWorld()).Gravity().y;
  const glm::vec3 p = GetTransform().Position();
  const glm::vec3 t = p + newPos;
  const float h = std::sqrt(std::max(0.0f, t.z - p.z));
  m_ThrowTime = std::sqrt(-2.0f * h / g) + std::sqrt(std::max(0.0f, 2.0f * (t.y - p.y - h) / g));
  const glm::vec3 c = target->GetTransform().Position();
  target->m_Destroyable = false;
  const glm::vec3 d(c.x - p.x, 0.0f, c.z + m_ThrowTime * target->m_Speed - p.z + 0.25f);
  GetWorld().Services().trace->Event("throw", {{"carrier", target->Object().Name()}});
  if (engine::Rigidbody* body = rb.Get()) {
    body->IsKinematic = false;
    body->SetVelocity(glm::vec3(0.0f, std::sqrt(-2.0f * g * h), 0.0f) + d / m_ThrowTime);
  }
  if (engine::GameObject* marker = m_TargetObject.Get()) marker->GetTransform().SetParent(nullptr, true);
  m_IsThrown = true;
  if (anim) anim->SetBool(Constants::Money, false);
}

void PlayerController::OnFixedStep() {
  if (!IsPlaying() || m_IsThrown) return;
  const float dt = GetWorld().GetTime().FixedDeltaTime();
  glm::vec3 p = GetTransform().Position();
  float x = p.x;
  if (x != 0.0f && m_EndGame) x = x + (0.0f - x) * std::clamp(dt * m_Speed * 0.5f, 0.0f, 1.0f);
  if (engine::GameObject* marker = m_TargetObject.Get())
    if (!marker->GetTransform().Parent()) marker->GetTransform().SetParent(&GetTransform(), true);
  const glm::vec3 next(x, p.y, p.z + m_Speed * dt);
  if (engine::Rigidbody* body = rb.Get()) {
    body->MovePosition(next);
  } else {
    GetTransform().SetPosition(next);
  }
  if (engine::GameObject* child = m_LastChild.Get(); child && !m_EndGame)
    if (auto* npc = child->GetComponent<NPCController>()) {
      if (engine::Transform* c0 = ChildAt(0)) c0->SetLocalPosition(npc->GetFollowItemDifference());
      if (m_DoesHaveChild && npc->IsFalling() && SeatInKillVolume()) {
        m_DeathCause = "pit";
        Die();
      }
    }
  HideTrajectory();
}

// A rider who stays on a carrier swallowed by a pit goes down with him: her seat (child 0)
// follows his falling shoulders, and where her body would be there, a kill volume takes her.
bool PlayerController::SeatInKillVolume() const {
  const engine::Transform* seat = ChildAt(0);
  const auto* body = Object().GetComponent<engine::SphereCollider>();
  if (!seat || !body) return false;
  static std::vector<engine::Collider*> hits;  // reused: physics steps run on the main thread only
  engine::PhysicsWorld::Of(GetWorld()).OverlapSphere(seat->Position() + body->Center, body->Radius, 1 << kLayerVolumes, hits, true);
  return std::any_of(hits.begin(), hits.end(), [](engine::Collider* c) { return c->Object().CompareTag(Tags::EndingTrigger); });
}

void PlayerController::OnBodyCollision(engine::GameObject& other) {
  SetThrown();
  if (!other.CompareTag(Tags::Stuckable)) return;
  auto* npc = other.GetComponent<NPCController>();
  if (!npc) return;
  // The carrier she already rides keeps touching her body: that is no new landing.
  if (m_DoesHaveChild && m_LastChild.Get() == &other) return;
  engine::Rigidbody* body = rb.Get();
  // Riding: the body follows the carrier kinematically until the next throw.
  if (body) {
    body->SetVelocity({0, 0, 0});
    body->SetAngularVelocity({0, 0, 0});
    body->IsKinematic = true;
  }
  // She always faces along the track: whatever spin the touch gave her body is dropped.
  GetTransform().SetRotation(glm::quat(1, 0, 0, 0));
  GetTransform().SetPosition(other.GetTransform().Position() + glm::vec3(0.0f, -0.15f, 0.25f));
  other.GetTransform().SetParent(&GetTransform(), true);
  SetDoesHaveChild(true, &other);
  SetTargetPossiblity(false, nullptr);
  if (auto* wallet = other.GetComponent<NPCManager>()) wallet->DecreaseMoney();
  npc->Stop();
  npc->SetSpeed(1.0f);
  npc->m_Destroyable = false;
  if (engine::Animator* anim = GetAnimator()) {
    anim->SetBool(Constants::Landed, true);
    anim->SetBool(Constants::Jumping, false);
    anim->SetBool(Constants::JumpingReady, false);
    anim->SetBool(Constants::NoMoney, false);
  }
  if (engine::GameObject* female = m_FemaleObj.Get()) {
    engine::Transform& ft = female->GetTransform();
    engine::DOLocalMove(ft, ft.LocalPosition() + glm::vec3(0.0f, -0.15f, 0.1f), 0.1f);
  }
  CancelInput();
  if (VibrationManager* vm = VibrationManager::Instance(GetWorld())) vm->VibrateStuck();
  GetWorld().Services().audio->PlaySound(engine::Sounds::Land);
  GetWorld().Services().trace->Event("land", {{"carrier", other.Name()}});
}

void PlayerController::FixPositions() {
  if (!m_DoesHaveChild || m_EndGame) return;
  if (engine::GameObject* female = m_FemaleObj.Get()) engine::DOLocalMove(female->GetTransform(), {0, 0, 0}, 0.1f);
}

void PlayerController::SetDoesHaveChild(bool haveChild, engine::GameObject* child) {
  if (engine::GameObject* ridden = m_LastChild.Get(); ridden && m_DoesHaveChild) {
    if (auto* col = ridden->GetComponent<engine::Collider>()) col->SetEnabled(false);
    if (auto* wallet = ridden->GetComponent<NPCManager>()) wallet->StopDecreasing();
    engine::GameObject* level = LiveLevelRoot();
    ridden->GetTransform().SetParent(level ? &level->GetTransform() : nullptr, true);
    engine::DOMoveY(ridden->GetTransform(), 0.0f, 0.1f);
  }
  m_LastChild = child;
  m_DoesHaveChild = haveChild;
  m_Speed = 5.0f;
}

void PlayerController::CancelInput() { EndAim(); }

void PlayerController::EndAim() {
  m_InputStarted = false;
  GetWorld().GetTime().SetTimeScale(1.0f);
  GetWorld().GetTime().SetFixedDeltaTime(defaultFixedDeltaTime);
}
