#include "auto_player.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/input/input.h"
#include "engine/scene/world.h"
#include "engine/ui/ui_system.h"
#include "game/game_manager.h"
#include "gameplay/npc_controller.h"
#include "gameplay/npc_manager.h"
#include "gameplay/player_controller.h"
#include "shared/game_state.h"

namespace {
// A person waits a moment before tapping through a panel.
constexpr int kMenuDelayFrames = 30;
constexpr int kAimFramesMax = 45;
constexpr int kDragFrames = 4;
}  // namespace

void AutoPlayer::Queue(int type, glm::vec2 pos) {
  m_Pointer = pos;
  m_World.GetInput().Queue({static_cast<engine::PointerEvent::Type>(type), pos});
}

glm::vec2 AutoPlayer::DragOrigin() const {
  const auto& s = m_World.GetInput().screen;
  return {static_cast<float>(s.width) * 0.5f, static_cast<float>(s.height) * 0.25f};
}

void AutoPlayer::BeforeFrame() {
  GameManager* gm = GameManager::Instance();
  if (!gm) return;
  const int state = static_cast<int>(gm->GameState());
  if (state != m_LastState) {
    m_LastState = state;
    m_FramesInState = 0;
  }
  ++m_FramesInState;
  if (gm->GameState() == GameState::Playing) {
    Play();
  } else {
    if (m_Aiming) {
      Queue(static_cast<int>(engine::PointerEvent::Type::Up), m_Pointer);
      m_Aiming = false;
    }
    PlayMenus(state);
  }
}

void AutoPlayer::PlayMenus(int state) {
  if (m_FramesInState != kMenuDelayFrames) return;
  const char* button = nullptr;
  switch (static_cast<GameState>(state)) {
    case GameState::MainMenu: button = "StartButton"; break;
    case GameState::LevelPassed: button = "ContinueButton"; break;
    case GameState::GameOver: button = "RestartButton"; break;
    default: return;
  }
  if (auto* ui = m_World.GetSubsystem<engine::UiSystem>()) ui->TapButton(button);
}

NPCController* AutoPlayer::ChooseTarget() const {
  PlayerController* p = PlayerController::Instance();
  if (!p) return nullptr;
  const glm::vec3 me = p->GetTransform().Position();
  std::vector<NPCController*> all;
  m_World.FindObjectsOfType<NPCController>(all);
  NPCController* best = nullptr;
  float bestScore = -1e9f;
  for (NPCController* npc : all) {
    if (!npc->IsEmpty() || &npc->Object() == p->LastChild() || npc->Object().IsDestroyed()) continue;
    const glm::vec3 c = npc->GetTransform().Position();
    if (c.y < -0.5f) continue;  // falling
    const float dz = c.z - me.z, dx = c.x - me.x;
    if (dz < 2.5f || dz > 9.0f || std::abs(dx) > 8.5f) continue;
    const auto* wallet = npc->Object().GetComponent<NPCManager>();
    const float money = wallet ? wallet->CurrentMoney() : 0.0f;
    const float score = money * 10.0f - dz - std::abs(dx) * 0.5f;
    if (score > bestScore) {
      bestScore = score;
      best = npc;
    }
  }
  return best;
}

void AutoPlayer::Play() {
  PlayerController* p = PlayerController::Instance();
  if (!p || p->m_EndGame) return;
  if (m_Aiming) {
    Aim();
    return;
  }
  if (m_Cooldown > 0) {
    --m_Cooldown;
    return;
  }
  engine::GameObject* ridden = p->LastChild();
  if (!ridden || p->m_IsThrown) return;
  // Like a player, move on once the wallet is half gone (or at once from a falling carrier).
  const auto* wallet = ridden->GetComponent<NPCManager>();
  const bool falling = ridden->GetTransform().Position().y < -0.3f;
  const bool poor = !wallet || wallet->CurrentMoney() <= 0.5f * wallet->m_TotalMoney;
  if (!falling && !poor) return;
  NPCController* target = ChooseTarget();
  if (!target) return;
  m_Target = target;
  m_Aiming = true;
  m_AimFrames = 0;
  Queue(static_cast<int>(engine::PointerEvent::Type::Down), DragOrigin());
}

bool AutoPlayer::SeeAim(const NPCController& target, glm::vec2& marker, glm::vec2& onTarget) const {
  PlayerController* p = PlayerController::Instance();
  const engine::GameObject* ring = p ? p->m_TargetObject.Get() : nullptr;
  if (!ring) return false;
  const glm::vec3 m = ring->GetTransform().Position();
  glm::vec3 t = target.GetTransform().Position();
  t.y = m.y;
  const auto ms = ScreenAim::OnScreen(m_World, m);
  const auto ts = ScreenAim::OnScreen(m_World, t);
  if (!ms || !ts) return false;
  marker = *ms;
  onTarget = *ts;
  return true;
}

void AutoPlayer::Aim() {
  PlayerController* p = PlayerController::Instance();
  NPCController* target = m_Target.Get();
  ++m_AimFrames;
  const auto release = [&](int cooldown) {
    Queue(static_cast<int>(engine::PointerEvent::Type::Up), m_Pointer);
    m_Aiming = false;
    m_Cooldown = cooldown;
  };
  if (!target || !p) {
    release(10);
    return;
  }
  if (p->m_IfTargetPossible && p->PossibleTarget() == target && m_AimFrames > kDragFrames) {
    release(20);
    ++m_Jumps;
    return;
  }
  if (m_AimFrames > kAimFramesMax) {
    release(30);
    return;
  }
  // First a short drag up, so the marker leaves the ridden carrier: it reports a carrier when it
  // enters him and loses the target when it leaves any.
  if (m_AimFrames <= kDragFrames) {
    Queue(static_cast<int>(engine::PointerEvent::Type::Move), DragOrigin() + glm::vec2(0.0f, 10.0f * static_cast<float>(m_AimFrames)));
    return;
  }
  glm::vec2 marker, onTarget;
  if (!SeeAim(*target, marker, onTarget)) {
    release(30);
    return;
  }
  if (m_AimFrames == kDragFrames + 1) m_Aim.Begin(m_Pointer);
  // Like a player whose marker sits on the target with grey dots, wiggle: slide off to the right
  // for a few frames and back on.
  if (m_AimFrames > kDragFrames + 10 && m_AimFrames % 12 < 3) onTarget.x += 60.0f;
  Queue(static_cast<int>(engine::PointerEvent::Type::Move), m_Aim.Next(marker, onTarget));
}
