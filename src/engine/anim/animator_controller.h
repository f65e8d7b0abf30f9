#pragma once
// An animator controller: the parameters, states and transitions an Animator runs. Loaded from
// JSON by AnimationLibrary and immutable afterwards; shared by every Animator that names it.
//
//   { "parameters": [ {"name": "Start", "kind": "trigger"},
//                     {"name": "Walk", "kind": "bool", "default": false} ],
//     "defaultState": "Idle",
//     "states": [ {"name": "Idle", "clip": "anim/rider/Idle.clip.json", "speed": 1, "loop": true} ],
//     "transitions": [
//       {"from": "Idle", "to": "Walk", "conditions": [{"param": "Walk", "equals": true}], "duration": 0.2},
//       {"from": "Walk", "to": "Idle", "exitTime": 1.0, "duration": 0.1},
//       {"from": "Any State", "to": "Idle", "conditions": [{"param": "Start"}], "canTransitionToSelf": false} ] }
//
// Clip paths are asset paths below the resource root. A state's "speed" (default 1, >= 0)
// multiplies the animator's; its "loop" defaults to the clip's. A bool condition needs "equals";
// a trigger condition holds while the trigger is set and takes no "equals". A transition needs
// conditions, an exit time, or both; "duration" is the crossfade in seconds (default 0).
//
// Rules the Animator applies:
//  * Transitions are checked once per update, before the clip time advances: those from "Any State"
//    first, then those of the current state, each list in file order; the first whose conditions
//    all hold (and whose exit time is reached) is taken, and the triggers it tested are reset.
//  * While a crossfade runs only "Any State" transitions are checked; the faded-in state's own
//    transitions wait for the crossfade's end.
//  * An "Any State" transition to the state being played (or faded into) is skipped unless
//    "canTransitionToSelf" is true (its default).
//  * "exitTime" is in normalised time of the current state (1 = one clip length). For a looping
//    state with an exit time below 1 it is reached in every cycle once the cycle's fraction gets
//    there (or when the last update wrapped past it); otherwise once the total normalised time
//    reaches it.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animation_clip.h"

namespace engine {

enum class ParameterKind { Bool, Trigger };

struct AnimatorParameter {
  std::string name;
  ParameterKind kind = ParameterKind::Bool;
  bool defaultValue = false;
};

struct AnimatorState {
  std::string name;
  std::shared_ptr<const AnimationClip> clip;
  float speed = 1.0f;
  bool loop = false;
  // For each track of the clip, its index in AnimatorController::bones.
  std::vector<int> trackBones;
  // The clip animates every channel of every bone the controller animates, so its pose needs
  // nothing of the bind pose.
  bool posesEveryChannel = false;
};

struct TransitionCondition {
  int parameter = -1;   // index into AnimatorController::parameters
  bool equals = true;   // bools: the value required; triggers: always true
};

struct AnimatorTransition {
  static constexpr int kAnyState = -1;
  int from = kAnyState;
  int to = 0;
  std::vector<TransitionCondition> conditions;
  bool hasExitTime = false;
  float exitTime = 0.0f;   // normalised time of the current state
  float duration = 0.0f;   // seconds of crossfade
  bool canTransitionToSelf = true;
};

struct AnimatorController {
  std::string file;  // where it was loaded from, for messages
  std::vector<AnimatorParameter> parameters;
  std::vector<AnimatorState> states;
  int defaultState = 0;
  std::vector<AnimatorTransition> anyStateTransitions;
  std::vector<std::vector<AnimatorTransition>> stateTransitions;  // per state, in file order
  // Every object path any state's clip animates, and the channels animated on each.
  std::vector<std::string> bones;
  std::vector<unsigned> boneChannels;
  // For each bone, the earlier bone whose path is the longest prefix of its own up to a '/', or -1:
  // the animator finds the bone from that one's object, so a skeleton listed parents first is bound
  // one step per bone instead of one walk from the root each.
  std::vector<int> boneBase;
  // How each bone is reached from its base's object (or the animator's own, without a base): the
  // names between the slashes of the rest of its path, read as Transform::Find reads them, so that
  // binding an animator parses no path. Bone b's steps are boneSteps[boneStepStart[b]] up to
  // boneSteps[boneStepStart[b + 1]] (one entry more than there are bones).
  struct PathStep {
    enum Kind : unsigned char { Child, Parent, Same } kind;  // a child by name, "..", "." or ""
    unsigned begin, size;  // the name, in bones[b]
  };
  std::vector<PathStep> boneSteps;
  std::vector<unsigned> boneStepStart;

  [[nodiscard]] int FindParameter(std::string_view name) const;
  [[nodiscard]] int FindState(std::string_view name) const;
  // Fills `bones`, `boneChannels`, `boneBase`, the steps, and every state's `trackBones` and
  // `posesEveryChannel` from the states' clips.
  void IndexBones();
};

}  // namespace engine
