#include "engine/anim/animation_system.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "engine/anim/animator.h"

namespace engine {

namespace {

// Bit patterns, not values: a key names exactly the numbers its pose was sampled at.
bool SameBits(float a, float b) {
  std::uint32_t x = 0, y = 0;
  std::memcpy(&x, &a, sizeof x);
  std::memcpy(&y, &b, sizeof y);
  return x == y;
}

bool SameKey(const AnimationSystem::PoseKey& a, const AnimationSystem::PoseKey& b) {
  return a.controller == b.controller && a.state == b.state && SameBits(a.clipTime, b.clipTime) &&
         a.fadeState == b.fadeState && SameBits(a.fadeClipTime, b.fadeClipTime) && SameBits(a.weight, b.weight);
}

}  // namespace

AnimationSystem::AnimationSystem() {
  m_PoseKeys.reserve(kSharedPoses);
  m_Poses.reserve(kSharedPoses);
}

AnimationSystem& AnimationSystem::Of(World& world) {
  if (auto* s = world.GetSubsystem<AnimationSystem>()) return *s;
  return world.AddSubsystem(std::make_unique<AnimationSystem>());
}

void AnimationSystem::Register(Animator& a) {
  a.m_SystemSlot = m_Animators.size();
  m_Animators.push_back(&a);
}

void AnimationSystem::Unregister(Animator& a) {
  const size_t slot = a.m_SystemSlot;
  if (slot >= m_Animators.size() || m_Animators[slot] != &a) return;
  m_Animators[slot] = nullptr;
  ++m_Removed;
  // The next walk compacts after itself; between walks the gaps go only once they are most of
  // the list, so a level's animators going at once do not each move the rest.
  if (!m_Walking && m_Removed * 2 > m_Animators.size()) Compact();
}

void AnimationSystem::Compact() {
  std::erase(m_Animators, nullptr);
  for (size_t i = 0; i < m_Animators.size(); ++i) m_Animators[i]->m_SystemSlot = i;
  m_Removed = 0;
}

void AnimationSystem::Animate(float dt) {
  // Animators created by events during the walk start with the next frame. Kept poses last one
  // walk: a controller freed after it may leave its address to another.
  m_PoseKeys.clear();
  m_Poses.clear();
  m_Walking = true;
  const size_t n = m_Animators.size();
  for (size_t i = 0; i < n; ++i) {
    Animator* a = m_Animators[i];
    if (a && a->IsActiveAndEnabled()) a->Advance(dt, *this);
  }
  m_Walking = false;
  m_PoseKeys.clear();
  m_Poses.clear();
  if (m_Removed > 0) Compact();
}

AnimationSystem::PoseScratch& AnimationSystem::Scratch(size_t bones) {
  if (m_Scratch.pos[0].size() < bones)
    for (int i = 0; i < 2; ++i) {
      m_Scratch.pos[i].resize(bones);
      m_Scratch.rot[i].resize(bones);
      m_Scratch.scale[i].resize(bones);
    }
  if (m_PoseBones < bones) {
    // Slots are laid out by the bone count: poses kept under the old one no longer fit.
    m_PoseKeys.clear();
    m_Poses.clear();
    m_PoseBones = bones;
    m_PosePos.resize(kSharedPoses * bones);
    m_PoseRot.resize(kSharedPoses * bones);
    m_PoseScale.resize(kSharedPoses * bones);
  }
  return m_Scratch;
}

const AnimationSystem::SharedPose* AnimationSystem::FindPose(const PoseKey& key) const {
  if (!m_Walking) return nullptr;
  for (size_t i = 0; i < m_PoseKeys.size(); ++i)
    if (SameKey(m_PoseKeys[i], key)) return &m_Poses[i];
  return nullptr;
}

AnimationSystem::PoseSlot AnimationSystem::FreePose(size_t bones) {
  if (!m_Walking || m_PoseKeys.size() >= kSharedPoses || bones > m_PoseBones) return {};
  const size_t at = m_PoseKeys.size() * m_PoseBones;
  return {&m_PosePos[at], &m_PoseRot[at], &m_PoseScale[at]};
}

void AnimationSystem::KeepPose(const PoseKey& key) {
  if (!m_Walking || m_PoseKeys.size() >= kSharedPoses) return;
  const size_t at = m_PoseKeys.size() * m_PoseBones;
  m_PoseKeys.push_back(key);
  m_Poses.push_back({&m_PosePos[at], &m_PoseRot[at], &m_PoseScale[at]});
}

}  // namespace engine
