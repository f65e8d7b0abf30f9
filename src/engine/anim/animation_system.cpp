#include "engine/anim/animation_system.h"

#include <algorithm>

#include "engine/anim/animator.h"

namespace engine {

AnimationSystem& AnimationSystem::Of(World& world) {
  if (auto* s = world.GetSubsystem<AnimationSystem>()) return *s;
  return world.AddSubsystem(std::make_unique<AnimationSystem>());
}

void AnimationSystem::Register(Animator& a) { m_Animators.push_back(&a); }

void AnimationSystem::Unregister(Animator& a) {
  auto it = std::find(m_Animators.begin(), m_Animators.end(), &a);
  if (it == m_Animators.end()) return;
  *it = nullptr;
  ++m_Removed;
  if (!m_Walking) Compact();
}

void AnimationSystem::Compact() {
  std::erase(m_Animators, nullptr);
  m_Removed = 0;
}

void AnimationSystem::Animate(float dt) {
  // Animators created by events during the walk start with the next frame.
  m_Walking = true;
  const size_t n = m_Animators.size();
  for (size_t i = 0; i < n; ++i) {
    Animator* a = m_Animators[i];
    if (a && a->IsActiveAndEnabled()) a->Advance(dt, *this);
  }
  m_Walking = false;
  if (m_Removed > 0) Compact();
}

AnimationSystem::PoseScratch& AnimationSystem::Scratch(size_t bones) {
  if (m_Scratch.pos[0].size() < bones)
    for (int i = 0; i < 2; ++i) {
      m_Scratch.pos[i].resize(bones);
      m_Scratch.rot[i].resize(bones);
      m_Scratch.scale[i].resize(bones);
    }
  return m_Scratch;
}

}  // namespace engine
