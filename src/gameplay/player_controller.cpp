#include "gameplay/player_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/animator.h"
#include "engine/graphics/mesh_renderer.h"
#include "engine/graphics/text_mesh.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/ragdoll.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/world.h"
#include "engine/serial/object_template.h"
#include "engine/serial/resource_store.h"
#include "engine/serial/type_registry.h"
#include "engine/services/audio.h"
#include "engine/services/trace.h"
#include "engine/tween/transform_tweens.h"
#include "engine/tween/tween_engine.h"
#include "feedback/camera_manager.h"
#include "feedback/vibration_manager.h"
#include "game/game_manager.h"
#include "game/level.h"
#include "gameplay/npc_controller.h"
#include "gameplay/npc_manager.h"
#include "gameplay/no_target_cue.h"
#include "gameplay/text_target.h"
#include "shared/camera_type.h"
#include "shared/constants.h"
#include "shared/game_layers.h"
#include "shared/tags.h"
#include "ui/gui_manager.h"

using engine::Time;

namespace {

bool IsPlaying() {
  GameManager* gm = GameManager::Instance();
  return gm && gm->GameState() == GameState::Playing;
}

engine::GameObject* LevelRoot() {
  GameManager* gm = GameManager::Instance();
  if (!gm || !gm->CurrentLevel) return nullptr;
  return &gm->CurrentLevel->Object();
}

// The dots' colours differ in brightness as well as hue, so the lock reads at a glance on any
// track colour (the dots' dark rim keeps both apart from the ground).
const glm::vec4 kGreen{0.25f, 1.0f, 0.35f, 1.0f};
const glm::vec4 kGrey{0.42f, 0.42f, 0.46f, 1.0f};
const glm::vec4 kRingFree{1.0f, 1.0f, 1.0f, 1.0f};

}  // namespace

void PlayerController::OnCreate() {
  m_Instance = this;
  GameManager::PlayerResetHook = [] {
    if (PlayerController* p = PlayerController::Instance()) p->ResetPosAndChild();
  };
}

void PlayerController::OnDestroy() {
  if (m_Instance == this) {
    m_Instance = nullptr;
    GameManager::PlayerResetHook = nullptr;
  }
}

void PlayerController::OnStart() {
  defaultFixedDeltaTime = Time::FixedDeltaTime();
  rb = Object().GetComponent<engine::Rigidbody>();
  m_Animator = Object().GetComponentInChildren<engine::Animator>(true);
  UpdateSphereScales();
}

engine::GameObject* PlayerController::LastChild() const { return m_LastChild.Get(); }
NPCController* PlayerController::PossibleTarget() const { return m_PossibleTarget.Get(); }
engine::Animator* PlayerController::GetAnimator() const { return m_Animator.Get(); }
engine::Rigidbody* PlayerController::Body() const { return rb.Get(); }

engine::Transform* PlayerController::ChildAt(int index) const { return GetTransform().GetChild(index); }

void PlayerController::UpdateSphereScales() {
  for (int i = 0; i < 20 && i < static_cast<int>(m_LineSpheres.size()); ++i) {
    if (engine::GameObject* dot = m_LineSpheres[static_cast<size_t>(i)].Get()) {
      engine::Transform& t = dot->GetTransform();
      t.SetLocalScale(t.LocalScale() + glm::vec3(0.01f * static_cast<float>(i)));
    }
  }
}

// ---- Aim and throw -------------------------------------------------------------------------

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
  if (engine::Input::GetMouseButtonDown(0)) {
    if (GetTransform().ChildCount() < 3) return;  // in the air: the press is lost
    m_InputStarted = true;
    m_InitialPos = engine::Input::MousePosition();
    if (anim) {
      anim->SetBool(Constants::Money, true);
      anim->SetBool(Constants::JumpingReady, true);
    }
  }
  if (!m_InputStarted) return;
  if (engine::Input::GetMouseButton(0)) {
    if (anim) anim->SetBool(Constants::JumpingReady, true);
    Time::SetTimeScale(0.15f);
    Time::SetFixedDeltaTime(defaultFixedDeltaTime * Time::TimeScale());
    const glm::vec3 d = engine::Input::MousePosition() - m_InitialPos;
    const float x = std::clamp(d.x, -200.0f, 200.0f);
    const float z = std::clamp(d.y, 1.0f / m_ForceMultiplier, 10.0f / m_ForceMultiplier);
    const glm::vec3 v = glm::vec3(x, 0.0f, z) * m_ForceMultiplier;
    m_NewPos = {v.x, 1.0f, v.z};
    if (engine::GameObject* marker = m_TargetObject.Get()) marker->GetTransform().SetLocalPosition({v.x, 1.0f, v.z});
    if (Calculation(m_NewPos)) UpdateTrajectory();
  }
  if (engine::Input::GetMouseButtonUp(0) && m_InputStarted) {
    Time::SetTimeScale(1.0f);
    Time::SetFixedDeltaTime(defaultFixedDeltaTime);
    m_InputStarted = false;
    HideTrajectory();
    Throw(m_NewPos);
  }
}

bool PlayerController::Calculation(glm::vec3 newPos) {
  const float g = engine::Physics::Gravity().y;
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
  const glm::vec3 gravity = engine::Physics::Gravity();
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
  for (auto& dot : m_LineSpheres)
    if (engine::GameObject* d = dot.Get()) {
      std::vector<engine::MeshRenderer*> rs;
      d->GetComponentsInChildren<engine::MeshRenderer>(rs, true);
      for (auto* r : rs) r->Color = color;
    }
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
  engine::GameObject* marker = m_TargetObject.Get();
  if (!marker) return;
  std::vector<engine::MeshRenderer*> rs;
  marker->GetComponentsInChildren<engine::MeshRenderer>(rs, true);
  for (auto* r : rs) r->SetEnabled(shown);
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
  if (m_CheckForCollision) Invoke("FinishFuncs", Time::DeltaTime());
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
  if (VibrationManager* vm = VibrationManager::Instance()) vm->VibrateThrow();
  engine::GetAudioService().PlaySound(engine::Sounds::Jump);
  if (anim) {
    anim->SetBool(Constants::Jumping, true);
    anim->SetBool(Constants::Landed, false);
    anim->SetBool(Constants::NoMoney, false);
  }
  m_Speed = 5.0f;
  RestartExclamation();
  if (engine::Transform* c0 = ChildAt(0)) c0->SetLocalPosition({0, 0, 0});
  SetDoesHaveChild(false, nullptr);

  const float g = engine::Physics::Gravity().y;
  const glm::vec3 p = GetTransform().Position();
  const glm::vec3 t = p + newPos;
  const float h = std::sqrt(std::max(0.0f, t.z - p.z));
  m_ThrowTime = std::sqrt(-2.0f * h / g) + std::sqrt(std::max(0.0f, 2.0f * (t.y - p.y - h) / g));
  const glm::vec3 c = target->GetTransform().Position();
  target->m_Destroyable = false;
  const glm::vec3 d(c.x - p.x, 0.0f, c.z + m_ThrowTime * target->m_Speed - p.z + 0.25f);
  engine::Trace::Event("throw", {{"carrier", target->Object().Name()}});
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
  const float dt = Time::FixedDeltaTime();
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
  engine::Physics::OverlapSphere(seat->Position() + body->Center, body->Radius, 1 << kLayerVolumes, hits, true);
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
  if (VibrationManager* vm = VibrationManager::Instance()) vm->VibrateStuck();
  engine::GetAudioService().PlaySound(engine::Sounds::Land);
  engine::Trace::Event("land", {{"carrier", other.Name()}});
}

void PlayerController::FixPositions() {
  if (!m_DoesHaveChild || m_EndGame) return;
  if (engine::GameObject* female = m_FemaleObj.Get()) engine::DOLocalMove(female->GetTransform(), {0, 0, 0}, 0.1f);
}

void PlayerController::SetDoesHaveChild(bool haveChild, engine::GameObject* child) {
  if (engine::GameObject* ridden = m_LastChild.Get(); ridden && m_DoesHaveChild) {
    if (auto* col = ridden->GetComponent<engine::Collider>()) col->SetEnabled(false);
    if (auto* wallet = ridden->GetComponent<NPCManager>()) wallet->StopDecreasing();
    engine::GameObject* level = LevelRoot();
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
  Time::SetTimeScale(1.0f);
  Time::SetFixedDeltaTime(defaultFixedDeltaTime);
}

// ---- Money ---------------------------------------------------------------------------------

void PlayerController::SetMoneyText(int value) { SetObjectText(m_MoneyText.Get(), std::to_string(value)); }

void PlayerController::AddMoney(float money) {
  m_LevelEarnedMoney = std::max(0.0f, m_LevelEarnedMoney + money);
  SetMoneyText(static_cast<int>(std::trunc(m_LevelEarnedMoney)));
}

void PlayerController::StopMoney() {
  if (engine::Animator* anim = GetAnimator()) anim->SetBool(Constants::NoMoney, true);
  m_Speed = 2.5f;
  if (engine::Transform* c1 = ChildAt(1)) c1->SetPosition(c1->Position() + glm::vec3(0.0f, 0.1f, -0.25f));
  StartRoutine(DecreaseMoney());
}

engine::Routine PlayerController::DecreaseMoney() {
  m_LosingMoney = true;
  while (!m_EndGame && m_Speed <= 3.0f) {
    if (m_LevelEarnedMoney == 0.0f) {
      m_LosingMoney = false;
      m_DeathCause = "money";
      Die();
      co_return;
    }
    AddMoney(-1.0f);
    co_await engine::NextFrame{};
  }
  m_LosingMoney = false;
  if (m_IsThrown)
    if (engine::Animator* anim = GetAnimator()) {
      anim->SetBool(Constants::Money, true);
      anim->SetBool(Constants::NoMoney, false);
    }
}

namespace {
// The warning sign's opacity: the alpha of every renderer and world text it holds. The tween's
// target is the sign's object, so it can be killed and queried by it.
float SignAlpha(engine::GameObject& sign) {
  if (auto* t = sign.GetComponentInChildren<engine::TextMesh>(true)) return t->Color.a;
  if (auto* r = sign.GetComponentInChildren<engine::MeshRenderer>(true)) return r->Color.a;
  return 0.0f;
}
void SetSignAlpha(engine::GameObject& sign, float a) {
  std::vector<engine::TextMesh*> texts;
  sign.GetComponentsInChildren<engine::TextMesh>(texts, true);
  for (auto* t : texts) t->Color.a = a;
  std::vector<engine::MeshRenderer*> meshes;
  sign.GetComponentsInChildren<engine::MeshRenderer>(meshes, true);
  for (auto* r : meshes) r->Color.a = a;
}
engine::Tween FadeSign(engine::GameObject& sign, float alpha, float duration) {
  engine::Ref<engine::GameObject> ref = &sign;
  return sign.GetWorld().Tweens().To(
      [ref] { return ref ? SignAlpha(*ref.Get()) : 0.0f; },
      [ref](float a) {
        if (ref) SetSignAlpha(*ref.Get(), a);
      },
      alpha, duration, {.target = &sign});
}
}  // namespace

void PlayerController::StartDrawExclamation() {
  if (m_Drawing) return;
  Invoke("DrawExclamation", 3.0f);
  Invoke("FasterExclamation", 6.0f);
  m_Drawing = true;
}

void PlayerController::DrawExclamation() {
  engine::GetAudioService().PlaySound(engine::Sounds::Warning, 0.6f);
  // The sign flashes between off and on every ExclamationSpeed / 4 seconds. Its first frame
  // shows it whole, so the warning starts as a clear red sign, not as a faint one fading in.
  if (engine::GameObject* sign = m_Exclamation.Get()) {
    if (engine::IsTweening(sign)) engine::KillTweens(sign);
    SetSignAlpha(*sign, 1.0f);
    FadeSign(*sign, 0.0f, m_ExclamationSpeed * 0.25f).SetLoops(-1, engine::LoopType::Yoyo);
  }
}

void PlayerController::FasterExclamation() { m_ExclamationSpeed *= 0.5f; }

void PlayerController::RestartExclamation() {
  CancelInvoke("FasterExclamation");
  CancelInvoke("DrawExclamation");
  if (engine::GameObject* sign = m_Exclamation.Get()) {
    if (engine::IsTweening(sign)) engine::KillTweens(sign);
    FadeSign(*sign, 0.0f, 0.1f);
  }
  m_ExclamationSpeed = 2.0f;
  m_Drawing = false;
}

void PlayerController::StackMoney() { StartRoutine(StartStackMoney()); }

engine::Routine PlayerController::StartStackMoney() {
  const float e = m_LevelEarnedMoney;
  m_levelEndEarnedMoney = m_remainingMoney = static_cast<int>(std::trunc(e));
  m_StackCount = 0;
  auto bill = GetWorld().Resources().LoadTemplate(m_MoneyStackObj);
  for (int i = 0; static_cast<float>(i) < e / 20.0f; ++i) {
    engine::GameObject* stack = m_MoneyStackRef.Get();
    if (bill && stack)
      if (engine::GameObject* b = bill->Instantiate(GetWorld(), &stack->GetTransform())) {
        engine::Transform& bt = b->GetTransform();
        bt.SetLocalPosition(bt.LocalPosition() + glm::vec3(0.0f, 0.07f * static_cast<float>(i), 0.0f));
      }
    AddMoney(-e / 20.0f);
    co_await engine::NextFrame{};
    ++m_StackCount;
  }
  if (engine::GameObject* bar = m_MoneyBar.Get()) bar->SetActive(false);
  if (engine::Animator* anim = GetAnimator()) anim->Speed = 1.0f;
  Invoke("DestroyMoney", 0.4f);
}

void PlayerController::DestroyMoney() {
  engine::GameObject* stack = m_MoneyStackRef.Get();
  const int bills = stack ? stack->GetTransform().ChildCount() : 0;
  if (bills > 3) {
    DestroyOneMoney();
    Invoke("DestroyOneMoney", 0.1f);
    Invoke("DestroyOneMoney", 0.2f);
    Invoke("DestroyOneMoney", 0.3f);
    Invoke("DestroyMoney", 0.4f);
    return;
  }
  if (m_remainingMoney > 0) {
    if (GuiManager* gui = GuiManager::Instance()) gui->EndGameDollar(static_cast<float>(m_remainingMoney));
    m_remainingMoney = 0;
  }
  if (engine::Animator* anim = GetAnimator()) anim->Speed = 0.0f;
  FinishingGame();
}

void PlayerController::DestroyOneMoney() {
  engine::GameObject* stack = m_MoneyStackRef.Get();
  if (!stack) return;
  // The top bill is the last child not already on its way out.
  const auto& kids = stack->GetTransform().Children();
  for (auto it = kids.rbegin(); it != kids.rend(); ++it)
    if (!(*it)->Object().IsDestroyed()) {
      GetWorld().Destroy(&(*it)->Object());
      break;
    }
  if (m_StackCount <= 0) return;
  const int share = m_levelEndEarnedMoney / m_StackCount;
  if (GuiManager* gui = GuiManager::Instance()) gui->EndGameDollar(static_cast<float>(share));
  m_remainingMoney -= share;
}

// ---- Ending --------------------------------------------------------------------------------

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
  Time::SetTimeScale(1.0f);
  Time::SetFixedDeltaTime(defaultFixedDeltaTime);
  m_InputStarted = false;
  if (EndGame.HasSubscribers()) EndGame.Invoke();
  m_EndGame = true;
  SetMarkerShown(false);
  RestartExclamation();
  if (ridden) {
    engine::GameObject* level = LevelRoot();
    ridden->GetTransform().SetParent(level ? &level->GetTransform() : nullptr, true);
    engine::DOMoveY(ridden->GetTransform(), 0.0f, 0.1f);
    if (auto* a = ridden->GetComponentInChildren<engine::Animator>(true)) a->SetBool(Constants::LevelEnd, true);
    if (auto* col = ridden->GetComponent<engine::Collider>()) col->SetEnabled(false);
  }
  if (anim) anim->SetTrigger(Constants::LevelEnd);
  engine::DOLocalMoveZ(GetTransform(), GetTransform().LocalPosition().z + 1.42f, 0.15f).SetDelay(0.55f);
  m_Speed = 0.0f;
}

void PlayerController::FinishingGame() {
  if (GuiManager* gui = GuiManager::Instance())
    gui->EndGameDollar(m_Multiplier * static_cast<float>(m_levelEndEarnedMoney) - static_cast<float>(m_levelEndEarnedMoney));
  if (engine::Animator* anim = GetAnimator()) {
    anim->ApplyRootMotion = false;
    anim->Speed = 1.0f;
    anim->SetBool(Constants::Victory, true);
  }
  if (engine::GameObject* stack = m_MoneyStackRef.Get()) stack->DestroyAllChildren();
  Invoke("ProgressGame", 0.5f);
}

void PlayerController::ProgressGame() {
  if (GameManager* gm = GameManager::Instance()) gm->ProgressGame();
}

// ---- Reset, fall and death -----------------------------------------------------------------

void PlayerController::ResetPosAndChild() {
  m_CheckForCollision = false;
  StopAllRoutines();
  CancelInvoke();
  engine::KillTweens(&GetTransform());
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
  engine::GetAudioService().PlaySound(engine::Sounds::Death);
  engine::Trace::Event("death", {{"cause", m_DeathCause}});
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
