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
  AnimationSystem();

  [[nodiscard]] static AnimationSystem& Of(World& world);

  void Animate(float dt) override;

  [[nodiscard]] AnimationLibrary& Library() { return m_Library; }
  [[nodiscard]] size_t AnimatorCount() const { return m_Animators.size() - m_Removed; }

  // Called by Animator on creation and destruction. Each animator keeps its index in the list,
  // so a level's worth going at once costs each one a constant share (no search, no shift).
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

  // What a pose that takes nothing from its animator's bind pose is made of: the controller, the
  // played state and its clip time, and during a crossfade the faded state, its clip time and the
  // blend weight (fadeState -1 without one). Equal keys make bit-identical poses.
  struct PoseKey {
    const AnimatorController* controller = nullptr;
    int state = -1;
    float clipTime = 0.0f;
    int fadeState = -1;
    float fadeClipTime = 0.0f;
    float weight = 0.0f;
  };
  struct SharedPose {
    const glm::vec3* pos;
    const glm::quat* rot;
    const glm::vec3* scale;
  };
  // Poses made earlier in this frame's walk: animators of the same controller in the same state
  // at the same time (a crowd that started together) pose once and share it. Found: the pose's
  // `bones` channels; nullptr outside the walk or when no animator made it yet.
  [[nodiscard]] const SharedPose* FindPose(const PoseKey& key) const;
  // Where the next pose to keep can be made in place (`bones` entries of each channel) while there
  // is room (a fixed number of poses a frame; past it, null: animators pose on their own).
  struct PoseSlot {
    glm::vec3* pos = nullptr;
    glm::quat* rot = nullptr;
    glm::vec3* scale = nullptr;
  };
  [[nodiscard]] PoseSlot FreePose(size_t bones);
  // Keeps the pose made in the slot FreePose just gave under `key` for the rest of the walk.
  void KeepPose(const PoseKey& key);

 private:
  // Drops the gaps, keeping the order (the order of the updates), and tells each animator its new index.
  void Compact();

  static constexpr size_t kSharedPoses = 32;

  AnimationLibrary m_Library;
  std::vector<Animator*> m_Animators;  // creation order; null once unregistered
  size_t m_Removed = 0;
  bool m_Walking = false;
  PoseScratch m_Scratch;
  // The walk's kept poses: kSharedPoses slots of m_PoseBones entries each, sized with the scratch.
  std::vector<PoseKey> m_PoseKeys;
  std::vector<SharedPose> m_Poses;
  std::vector<glm::vec3> m_PosePos;
  std::vector<glm::quat> m_PoseRot;
  std::vector<glm::vec3> m_PoseScale;
  size_t m_PoseBones = 0;
};

}  // namespace engine
