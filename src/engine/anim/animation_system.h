#pragma once
// The frame's animation step: updates every enabled Animator whose object is active, in the order
// the animators were created, with the frame's scaled step (World::Step calls Animate after
// routines and before tweens). Owns the library of loaded controllers and clips.
//
// Animators find the system of their World through Of(world), which adds one if the World has
// none, so a scene works whether or not the app registered it first.
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/anim/animation_library.h"
#include "engine/scene/world.h"

namespace engine {

class Animator;

class AnimationSystem : public Subsystem {
 public:
  [[nodiscard]] static AnimationSystem& Of(World& world);

  void Animate(float dt) override;

  [[nodiscard]] AnimationLibrary& Library() { return m_Library; }
  [[nodiscard]] size_t AnimatorCount() const { return m_Animators.size() - m_Removed; }

  // Called by Animator on creation and destruction.
  void Register(Animator& a);
  void Unregister(Animator& a);

  // Scratch pose buffers shared by all animators (the update is single-threaded): two poses of
  // `bones` entries each.
  struct PoseScratch {
    std::vector<glm::vec3> pos[2];
    std::vector<glm::quat> rot[2];
    std::vector<glm::vec3> scale[2];
  };
  PoseScratch& Scratch(size_t bones);

 private:
  void Compact();

  AnimationLibrary m_Library;
  std::vector<Animator*> m_Animators;  // creation order; null once unregistered
  size_t m_Removed = 0;
  bool m_Walking = false;
  PoseScratch m_Scratch;
};

}  // namespace engine
