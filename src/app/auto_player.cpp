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
#include "gameplay/throw_reach.h"
#include "shared/game_state.h"

namespace {
// A person waits a moment before tapping through a panel.
constexpr int kMenuDelayFrames = 30;
constexpr int kAimFramesMax = 90;
constexpr int kDragFrames = 4;
// Frames of steering with grey dots after which a player sees the miss and aims again.
constexpr int kSettleFrames = 14;
using ThrowReach::kDrainSeconds;
using ThrowReach::kProbeRadius;
using ThrowReach::kRideSpeed;
// A throw lands within about a second; a target who meets a hole sooner than that is no target.
constexpr float kFlightSeconds = 1.0f;

uint64_t SplitMix(uint64_t& state) {
  uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
}  // namespace

AutoPlayer::AutoPlayer(engine::World& world, PlayerSkill skill, uint64_t seed)
    : m_World(world), m_Skill(std::move(skill)), m_Random(seed ^ 0x5EED0F1A7E5ull) {}

float AutoPlayer::Uniform() { return static_cast<float>(SplitMix(m_Random) >> 40) / static_cast<float>(1ull << 24); }

glm::vec2 AutoPlayer::Scatter(float spread) {
  // Box-Muller: two independent normal draws.
  const float u = std::max(Uniform(), 1e-7f), v = Uniform();
  const float r = spread * std::sqrt(-2.0f * std::log(u));
  return {r * std::cos(6.2831853f * v), r * std::sin(6.2831853f * v)};
}

float AutoPlayer::ReactionDelay() {
  return m_Skill.reactionSeconds - m_Skill.hesitationSeconds * std::log(std::max(Uniform(), 1e-7f));
}

float AutoPlayer::FrameSeconds() const {
  const float dt = m_World.GetTime().unscaledDeltaTime;
  return dt > 0.0f ? dt : 1.0f / 60.0f;
}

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
    m_ReactLeft = -1.0f;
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

bool AutoPlayer::WantsToJump(const RoadView& road, const PlayerController& p) const {
  const engine::GameObject* ridden = p.LastChild();
  const auto* npc = ridden->GetComponent<NPCController>();
  if (npc && npc->IsFalling()) return true;
  const auto* wallet = ridden->GetComponent<NPCManager>();
  if (!wallet || wallet->CurrentMoney() <= 0.0f) return true;  // her own money is running out
  if (road.SecondsToPit(ridden->GetTransform().Position(), road.mySpeed, kProbeRadius) < m_Skill.lookaheadSeconds)
    return true;
  const float left = wallet->CurrentMoney() / std::max(wallet->m_TotalMoney, 1e-3f);
  if (1.0f - left >= m_RideGreed) return true;
  return m_Skill.plansAhead && LastTargetLeaving(road, kDrainSeconds * left);
}

// The last carrier within reach leaves it within the lookahead, and none comes into reach
// before the wallet runs dry: now or never.
bool AutoPlayer::LastTargetLeaving(const RoadView& road, float secondsLeft) const {
  float lastOut = -1.0f;
  for (const RoadView::Walker& w : road.walkers)
    if (road.InReach(w)) lastOut = std::max(lastOut, road.LeavesReachIn(w));
  if (lastOut < 0.0f || lastOut >= m_Skill.lookaheadSeconds) return false;
  for (const RoadView::Walker& w : road.walkers)
    if (!road.InReach(w) && road.EntersReachIn(w) < secondsLeft) return false;
  return true;
}

NPCController* AutoPlayer::ChooseTarget(const RoadView& road) const {
  NPCController* best = nullptr;
  float bestScore = -1e9f;
  // A planner keeps a margin: a target must outlast the flight by half a second.
  const float holeMargin = m_Skill.plansAhead ? kFlightSeconds + 0.5f : std::min(m_Skill.lookaheadSeconds, kFlightSeconds);
  for (const RoadView::Walker& aimed : road.walkers) {
    if (!road.InReach(aimed) || road.LeavesReachIn(aimed) < 0.15f) continue;
    // A planner sees that a carrier in the way would take the landing: it judges the throw by
    // him. Others judge it by the carrier they aim at.
    const RoadView::Walker* blocker = m_Skill.plansAhead ? road.InTheWay(aimed) : nullptr;
    const RoadView::Walker& w = blocker ? *blocker : aimed;
    // A target who meets a hole before she lands on him is no target, as far as it can see.
    if (road.SecondsToPit(w.position, w.speed, kProbeRadius) < holeMargin) continue;
    float value = w.money;
    if (m_Skill.plansAhead) {
      // Ridden, he goes at her speed: a hole in his lane soon cuts his wallet short, and one
      // right ahead of him leaves no time to jump on again.
      const float ride = road.SecondsToPit(w.position, kRideSpeed, kProbeRadius);
      if (ride < kFlightSeconds) continue;
      value *= std::min(1.0f, ride / kDrainSeconds);
    }
    const float score = value - 0.4f * (w.position.z - road.me.z) - 0.2f * std::abs(w.position.x - road.me.x);
    if (score > bestScore) {
      bestScore = score;
      best = aimed.npc;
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
  if (!p->LastChild() || p->m_IsThrown) return;
  if (p->LastChild() != m_Ridden.Get()) {
    // A new carrier: how greedy it is on this one.
    m_Ridden = p->LastChild();
    m_RideGreed = std::clamp(m_Skill.greed + m_Skill.greedSpread * (2.0f * Uniform() - 1.0f), 0.0f, 1.0f);
  }
  m_Road.Refresh(m_World, *p);
  const RoadView& road = m_Road;
  if (!WantsToJump(road, *p)) {
    m_ReactLeft = -1.0f;
    return;
  }
  if (m_ReactLeft < 0.0f) m_ReactLeft = ReactionDelay();
  m_ReactLeft -= FrameSeconds();
  if (m_ReactLeft > 0.0f) return;
  // Decided: it presses as soon as there is something to jump to.
  NPCController* target = ChooseTarget(road);
  if (!target) return;
  m_ReactLeft = -1.0f;
  m_Target = target;
  m_Aiming = true;
  m_AimFrames = 0;
  m_ReleaseLeft = -1.0f;
  m_Spread = m_Skill.aimNoisePixels;
  m_Miss = Scatter(m_Spread);
  m_SteerFrames = 0;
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
  // Green dots: over the carrier it aims at (or, for a player who lets go on any green, over
  // any carrier) it lifts the finger once it has taken that in.
  const bool green = p->m_IfTargetPossible && p->PossibleTarget() && m_AimFrames > kDragFrames;
  if (green && (p->PossibleTarget() == target || m_Skill.releasesOnAnyTarget)) {
    // Lifting a finger that waits for green is quicker than deciding to press.
    if (m_ReleaseLeft < 0.0f) m_ReleaseLeft = 0.5f * ReactionDelay();
    m_ReleaseLeft -= FrameSeconds();
    if (m_ReleaseLeft <= 0.0f) {
      release(20);
      ++m_Jumps;
      return;
    }
  } else {
    m_ReleaseLeft = -1.0f;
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
  // Grey dots for a while: it sees the miss and aims again, closer.
  if (!green && ++m_SteerFrames > kSettleFrames) {
    m_Spread *= 0.5f;
    m_Miss = Scatter(m_Spread);
    m_SteerFrames = 0;
  }
  // Like a player whose marker sits on the target with grey dots, wiggle: slide off to the right
  // for a few frames and back on.
  if (!green && m_AimFrames > kDragFrames + 10 && m_AimFrames % 12 < 3) onTarget.x += 60.0f;
  Queue(static_cast<int>(engine::PointerEvent::Type::Move), m_Aim.Next(marker, onTarget + m_Miss));
}
