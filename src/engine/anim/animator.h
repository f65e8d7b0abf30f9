#pragma once
// Plays an animator controller (animator_controller.h) on its object: parameters, states,
// transitions with crossfades, bone poses on the object's descendants, animation events and root
// motion. The AnimationSystem updates every enabled Animator once per frame, after routines and
// before tweens:
//   transitions -> clip time -> events -> pose -> root motion.
//
// * Time: the frame's scaled step x Speed x the state's speed. At speed 0 the pose holds, no event
//   fires and no root motion moves; transitions are still checked (a crossfade then holds too).
// * Events: every event the current state's clip passes in an update fires once, in clip order,
//   also across loop wraps and large steps; they call registered methods by name on the components
//   of this object (GameObject::SendMessage). A name no component has is logged once per name and
//   skipped. Events of the state being faded out do not fire. An event that calls Play() ends the
//   update's remaining events.
// * Pose: each state writes every bone channel any state of the controller animates; a channel its
//   clip does not animate takes the bone's value from when the animator first ran. A crossfade mixes
//   the two poses linearly over its duration (seconds of animator time).
// * Root motion: with ApplyRootMotion, the current state's root motion for the update moves this
//   object: the clip's offset, turned by the object's local rotation, is added to its local
//   position (its parent's space, unscaled). Over a whole clip the moves add up to the clip's total.
// * The controller loads from the "Controller" asset path at OnCreate; a path set or changed later
//   is loaded by the next Set/Play call or update (parameters and state start over). A load error is
//   logged once by the library and the animator then does nothing. Queries read what is loaded.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/anim/animator_controller.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace engine {

class AnimationSystem;

class Animator : public Component {
 public:
  std::string Controller;        // asset path of the controller ("anim/Rider.controller.json")
  float Speed = 1.0f;            // playback multiplier; 0 freezes; negative counts as 0
  bool ApplyRootMotion = false;  // move this object by the clips' root motion

  void OnCreate() override;
  void OnDestroy() override;

  // Parameters. An unknown name, or a bool call on a trigger (and the reverse), logs an error once
  // per controller and name and does nothing; the queries then return false.
  void SetBool(std::string_view name, bool value);
  [[nodiscard]] bool GetBool(std::string_view name) const;
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  [[nodiscard]] bool IsTriggerSet(std::string_view name) const;

  // Starts a state from its beginning at once, dropping any crossfade. Unknown names log once.
  void Play(std::string_view stateName);
  // The state being played, or faded into during a crossfade; "" without a controller.
  [[nodiscard]] const std::string& CurrentStateName() const;
  [[nodiscard]] bool IsInTransition() const { return m_Blending; }
  // Time of the current state in clip lengths since it began (not wrapped).
  [[nodiscard]] float NormalizedTime() const;
  [[nodiscard]] bool HasController() const { return m_Ctrl != nullptr; }
  [[nodiscard]] const AnimatorController* GetController() const { return m_Ctrl.get(); }

  // One update; AnimationSystem calls it with the frame's scaled step.
  void Advance(float dt, AnimationSystem& system);

 private:
  friend class AnimationSystem;
  struct Playback {
    int state = -1;
    double time = 0.0;      // seconds of clip time since the state began
    double lastStep = 0.0;  // clip seconds added by the last advance
    bool fresh = true;      // no time has passed yet: an event at the start still fires
  };

  bool EnsureController();
  void ResetToDefaults();
  void Bind(AnimationSystem& system);
  int ParameterIndex(std::string_view name, ParameterKind kind);
  [[nodiscard]] int FindValue(std::string_view name, ParameterKind kind) const;
  void ReportOnce(const std::string& key, const std::string& message) const;
  [[nodiscard]] bool ExitTimeReached(const AnimatorTransition& t) const;
  [[nodiscard]] bool Holds(const AnimatorTransition& t) const;
  [[nodiscard]] const AnimatorTransition* PickTransition() const;
  void Take(const AnimatorTransition& t);
  void StepPlayback(Playback& p, double clipStep) const;
  // `ctrl` is the controller the update began with, kept alive by the caller while events run.
  void FireEvents(const AnimatorController& ctrl, const Playback& before, double t1, AnimationSystem& system);
  // The clip time a playback samples at, in seconds (wrapped for a loop, held at the end without).
  [[nodiscard]] float ClipTime(const Playback& p) const;
  void SamplePose(const Playback& p, float clipTime, glm::vec3* pos, glm::quat* rot, glm::vec3* scale) const;
  void WritePose(AnimationSystem& system);
  void MoveRoot(const glm::vec3& clipDelta);

  std::shared_ptr<const AnimatorController> m_Ctrl;
  // The Controller path last loaded, as the library keeps it (null: the path was empty); shared,
  // so that a level's animators do not each copy the same path.
  std::shared_ptr<const std::string> m_LoadedPath;
  bool m_LoadTried = false;
  bool m_Bound = false;
  bool m_Registered = false;
  size_t m_SystemSlot = 0;  // index in AnimationSystem's list while registered (the system keeps it)
  std::vector<unsigned char> m_Values;  // one per parameter: bool value or trigger set
  Playback m_Current;
  Playback m_Fading;
  bool m_Blending = false;
  float m_BlendElapsed = 0.0f;
  float m_BlendDuration = 0.0f;
  unsigned m_PlayCount = 0;  // bumped by Play, so events can tell the state was restarted
  // Per controller bone: the object and its pose when the animator first ran. One list, so a
  // level's worth of animators binding in their first update costs one allocation each.
  struct BoneBind {
    Ref<GameObject> bone;
    Transform* transform = nullptr;  // the bone's, as of m_BonesFreed (null: the bone is gone)
    glm::vec3 pos{0.0f};
    glm::quat rot{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};
  };
  std::vector<BoneBind> m_Bind;
  // World::ObjectsFreed when the bones' transforms were last looked up; kBonesUnchecked after a bind.
  static constexpr uint64_t kBonesUnchecked = ~uint64_t{0};
  uint64_t m_BonesFreed = kBonesUnchecked;
  void CheckBones();
};
PP_COMPONENT_TYPE(Animator);

}  // namespace engine
