/*
 * Plays a shared, read-only controller on one object. The setters, Play and Advance first pass
 * through EnsureController, which reloads when the path differs and starts parameters and playback
 * over; the const queries read whatever is loaded. Advance then binds bones once, takes at most
 * one transition, steps the clip times, fires events and writes the pose. Event handlers can call
 * back into Play or change the controller in the middle of that, so Advance and FireEvents compare
 * m_Ctrl and m_PlayCount with what they started from.
 */
#include "engine/anim/animator.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "engine/anim/animation_system.h"
#include "engine/core/log.h"
#include "engine/scene/world.h"
#include "engine/serial/resource_store.h"
#include "engine/serial/type_registry.h"

namespace engine {

PP_COMPONENT_TYPE(Animator) {
  t.Field("Controller", &Animator::Controller);
  t.Field("Speed", &Animator::Speed);
  t.Field("ApplyRootMotion", &Animator::ApplyRootMotion);
}

void Animator::OnCreate() {
  AnimationSystem::Of(GetWorld()).Register(*this);
  m_Registered = true;
  EnsureController();
}

// The system is looked up with a null check, so an animator that outlives the subsystem just skips
// unregistering.
void Animator::OnDestroy() {
  if (!m_Registered) return;
  if (auto* sys = GetWorld().GetSubsystem<AnimationSystem>()) sys->Unregister(*this);
  m_Registered = false;
}

bool Animator::EnsureController() {
  // A null m_LoadedPath compares equal to an empty Controller, so m_LoadTried is needed to tell
  // "never tried" from "tried with an empty path".
  if (m_LoadTried && (m_LoadedPath ? std::string_view(*m_LoadedPath) : std::string_view()) == Controller) return m_Ctrl != nullptr;
  m_LoadTried = true;
  m_LoadedPath.reset();
  m_Ctrl.reset();
  // m_Bind is sized and indexed by the old controller's bones, so the next Advance has to bind
  // again before a pose is written.
  m_Bound = false;
  if (!Controller.empty())
    m_Ctrl = AnimationSystem::Of(GetWorld()).Library().LoadController(GetWorld().Resources(), Controller, m_LoadedPath);
  // Runs after a failed load too, so no values or state indices of the previous controller
  // survive.
  ResetToDefaults();
  return m_Ctrl != nullptr;
}

// Keeps m_Values parallel to the controller's parameters: entry i belongs to parameter i. A
// trigger starts cleared even if its default is true.
void Animator::ResetToDefaults() {
  m_Values.clear();
  m_Blending = false;
  m_Current = Playback{};
  m_Fading = Playback{};
  if (!m_Ctrl) return;
  m_Values.reserve(m_Ctrl->parameters.size());  // one allocation per animator a level builds, not one per doubling
  for (const AnimatorParameter& p : m_Ctrl->parameters)
    m_Values.push_back(p.kind == ParameterKind::Bool && p.defaultValue ? 1 : 0);
  m_Current.state = m_Ctrl->defaultState;
}

// The key is remembered by the library, not by this animator, so animators sharing a controller
// log a problem once between them and the message names the object that met it first.
void Animator::ReportOnce(const std::string& key, const std::string& message) const {
  if (AnimationSystem::Of(GetWorld()).Library().FirstReport(key)) Log::Error(message);
}

int Animator::FindValue(std::string_view name, ParameterKind kind) const {
  if (!m_Ctrl) return -1;
  const int i = m_Ctrl->FindParameter(name);
  if (i < 0) {
    ReportOnce(m_Ctrl->file + "\n" + std::string(name),
               fmt::format("{}: the animator of \"{}\" has no parameter \"{}\"", m_Ctrl->file, Object().Name(), name));
    return -1;
  }
  if (m_Ctrl->parameters[static_cast<size_t>(i)].kind != kind) {
    const char* wanted = kind == ParameterKind::Bool ? "bool" : "trigger";
    // The wanted kind is part of the key, so misuse of one parameter does not silence the report
    // for an unknown name.
    ReportOnce(m_Ctrl->file + "\n" + std::string(name) + "\n" + wanted,
               fmt::format("{}: the parameter \"{}\" of \"{}\" is not a {}", m_Ctrl->file, name, Object().Name(), wanted));
    return -1;
  }
  return i;
}

// Loads before looking up, so a value set right after a path change lands in the new controller
// instead of being lost when the next update resets the values.
int Animator::ParameterIndex(std::string_view name, ParameterKind kind) {
  return EnsureController() ? FindValue(name, kind) : -1;
}

void Animator::SetBool(std::string_view name, bool value) {
  if (const int i = ParameterIndex(name, ParameterKind::Bool); i >= 0) m_Values[static_cast<size_t>(i)] = value ? 1 : 0;
}

bool Animator::GetBool(std::string_view name) const {
  const int i = FindValue(name, ParameterKind::Bool);
  return i >= 0 && m_Values[static_cast<size_t>(i)] != 0;
}

void Animator::SetTrigger(std::string_view name) {
  if (const int i = ParameterIndex(name, ParameterKind::Trigger); i >= 0) m_Values[static_cast<size_t>(i)] = 1;
}

void Animator::ResetTrigger(std::string_view name) {
  if (const int i = ParameterIndex(name, ParameterKind::Trigger); i >= 0) m_Values[static_cast<size_t>(i)] = 0;
}

bool Animator::IsTriggerSet(std::string_view name) const {
  const int i = FindValue(name, ParameterKind::Trigger);
  return i >= 0 && m_Values[static_cast<size_t>(i)] != 0;
}

void Animator::Play(std::string_view stateName) {
  if (!EnsureController()) return;
  const int s = m_Ctrl->FindState(stateName);
  if (s < 0) {
    ReportOnce(m_Ctrl->file + "\nstate\n" + std::string(stateName),
               fmt::format("{}: Play: the animator of \"{}\" has no state \"{}\"", m_Ctrl->file, Object().Name(), stateName));
    return;
  }
  // A new Playback has time 0 and is fresh, so an event at the clip's start fires again even when
  // the same state is restarted. Parameters and set triggers are left alone.
  m_Current = Playback{s};
  m_Blending = false;
  ++m_PlayCount;
}

// Returns a reference, hence the static empty string. A name taken from a state lives only as long
// as its controller.
const std::string& Animator::CurrentStateName() const {
  static const std::string kNone;
  if (!m_Ctrl || m_Current.state < 0) return kNone;
  return m_Ctrl->states[static_cast<size_t>(m_Current.state)].name;
}

float Animator::NormalizedTime() const {
  if (!m_Ctrl || m_Current.state < 0) return 0.0f;
  return static_cast<float>(m_Current.time / m_Ctrl->states[static_cast<size_t>(m_Current.state)].clip->length);
}

// ---- transitions ----

bool Animator::ExitTimeReached(const AnimatorTransition& t) const {
  const AnimatorState& s = m_Ctrl->states[static_cast<size_t>(m_Current.state)];
  const double len = s.clip->length;
  const double n = m_Current.time / len;
  // Time keeps growing past the clip's end, so this compares total clip lengths played: an exit
  // time of 2 on a loop is reached after two full cycles.
  if (!s.loop || t.exitTime >= 1.0f) return n >= t.exitTime;
  // With an exit time of 0.75 and n = 2.8 the fraction is 0.8, so the point has been reached in
  // the third cycle.
  if (n - std::floor(n) >= t.exitTime) return true;
  // A step that wrapped the cycle went past the exit point, wherever it landed.
  const double before = (m_Current.time - m_Current.lastStep) / len;
  // Example with length 1 and exit time 0.9: a step from 1.7 to 2.1 leaves the fraction at 0.1,
  // but floor went from 1 to 2, so 1.9 was passed.
  return std::floor(n) > std::floor(before);
}

// All conditions must match. With an empty list the exit time alone decides.
bool Animator::Holds(const AnimatorTransition& t) const {
  if (t.hasExitTime && !ExitTimeReached(t)) return false;
  for (const TransitionCondition& c : t.conditions)
    if ((m_Values[static_cast<size_t>(c.parameter)] != 0) != c.equals) return false;
  return true;
}

// The pointer leads into m_Ctrl, so it must be used before the controller can change. During a
// crossfade m_Current is already the state being faded into, which is what the self check compares
// with.
const AnimatorTransition* Animator::PickTransition() const {
  for (const AnimatorTransition& t : m_Ctrl->anyStateTransitions) {
    if (!t.canTransitionToSelf && t.to == m_Current.state) continue;
    if (Holds(t)) return &t;
  }
  if (m_Blending) return nullptr;
  for (const AnimatorTransition& t : m_Ctrl->stateTransitions[static_cast<size_t>(m_Current.state)])
    if (Holds(t)) return &t;
  return nullptr;
}

void Animator::Take(const AnimatorTransition& t) {
  // Only triggers this transition tested are consumed; other set triggers stay set for later
  // updates, and bools are never changed here.
  for (const TransitionCondition& c : t.conditions)
    if (m_Ctrl->parameters[static_cast<size_t>(c.parameter)].kind == ParameterKind::Trigger)
      m_Values[static_cast<size_t>(c.parameter)] = 0;
  m_Blending = t.duration > 0.0f;
  if (m_Blending) {
    // Copied before m_Current is overwritten. If a crossfade was already running, the state it was
    // fading out drops from the mix, since only two playbacks are held.
    m_Fading = m_Current;
    m_BlendElapsed = 0.0f;
    m_BlendDuration = t.duration;
  }
  m_Current = Playback{t.to};
}

// ---- the update ----

void Animator::StepPlayback(Playback& p, double clipStep) const {
  // ExitTimeReached subtracts lastStep in the next update to see whether a loop wrapped. A zero
  // step leaves fresh set, so an event at the start waits until time really moves.
  p.lastStep = clipStep;
  p.time += clipStep;
  if (clipStep > 0.0) p.fresh = false;
}

void Animator::Advance(float dt, AnimationSystem& system) {
  if (!EnsureController()) return;
  if (!m_Bound) {
    Bind(system);
    // Bind fills the handles but not the transform pointers; this value makes WritePose call
    // CheckBones first.
    m_BonesFreed = kBonesUnchecked;
  }
  // Chosen before time advances, so a state entered here already receives this update's step.
  if (const AnimatorTransition* t = PickTransition()) Take(*t);

  const AnimatorController* ctrl = m_Ctrl.get();
  const double step = static_cast<double>(dt) * std::max(0.0f, Speed);
  const AnimatorState& state = ctrl->states[static_cast<size_t>(m_Current.state)];
  // Events may change the controller path: a clip with events keeps its controller alive through
  // them (a reference held for every update would cost two atomic operations a frame).
  std::shared_ptr<const AnimatorController> keep;
  if (!state.clip->events.empty()) keep = m_Ctrl;
  // Events and root motion need the interval from the old time to the new one, so the old playback
  // is copied before stepping.
  const Playback before = m_Current;
  StepPlayback(m_Current, step * state.speed);
  if (m_Blending) {
    StepPlayback(m_Fading, step * ctrl->states[static_cast<size_t>(m_Fading.state)].speed);
    // Uses the animator's step without the state's speed, so a state at speed 2 does not shorten
    // its crossfade.
    m_BlendElapsed += static_cast<float>(step);
  }
  // Taken before the events run, because a handler that calls Play replaces m_Current and its
  // time.
  const glm::vec3 rootDelta = state.clip->RootMotionBetween(before.time, m_Current.time, state.loop);
  FireEvents(*ctrl, before, m_Current.time, system);
  // A handler loaded another controller, or none. m_Bind still describes the old one, so no pose
  // is written until the next update has bound again.
  if (m_Ctrl.get() != ctrl) return;
  // Ended before the pose is written, so the last update of a crossfade samples the current state
  // alone.
  if (m_Blending && m_BlendElapsed >= m_BlendDuration) m_Blending = false;
  WritePose(system);
  if (ApplyRootMotion && state.clip->HasRootMotion()) MoveRoot(rootDelta);
}

void Animator::FireEvents(const AnimatorController& ctrl, const Playback& before, double t1, AnimationSystem& system) {
  const AnimationClip& clip = *ctrl.states[static_cast<size_t>(before.state)].clip;
  const bool loop = ctrl.states[static_cast<size_t>(before.state)].loop;
  // The count catches a Play that restarts the same state, which comparing state indices would
  // miss.
  const unsigned plays = m_PlayCount;
  GameObject& obj = Object();
  clip.ForEachPassedEvent(before.time, t1, loop, before.fresh, [&](const AnimationEvent& e) {
    bool known = false;
    for (const auto& c : obj.Components())
      if (c->Type().FindMethod(e.method)) known = true;
    if (known) {
      obj.SendMessage(e.method);
    } else if (system.Library().FirstReport("event\n" + e.method)) {
      Log::Errorf("{}: the animation event \"{}\" names no method of the components of \"{}\"", clip.file, e.method,
                  obj.Name());
    }
    // False ends the walk: once the state was restarted or the controller replaced, the remaining
    // events belong to playback that is over.
    return m_PlayCount == plays && m_Ctrl.get() == &ctrl;
  });
}

namespace {
// Where `steps` lead from `from` (null when a name is missing), as Transform::Find reads the path
// they were made of: the first child of each name.
Transform* Follow(const Transform* from, const std::string& path, const AnimatorController::PathStep* step,
                  const AnimatorController::PathStep* end) {
  // A missing child or parent makes `from` null, which ends the loop and returns null. Same steps
  // match neither branch and stay where they are.
  for (; step != end && from; ++step) {
    if (step->kind == AnimatorController::PathStep::Parent) {
      from = from->Parent();
    } else if (step->kind == AnimatorController::PathStep::Child) {
      const std::string_view name(path.data() + step->begin, step->size);
      const Transform* next = nullptr;
      for (const Transform* c : from->Children())
        if (c->Object().Name() == name) {
          next = c;
          break;
        }
      from = next;
    }
  }
  return const_cast<Transform*>(from);
}
}  // namespace

// Finds each bone's object and records its current local pose as the bind pose. A base has a lower
// index than the bones built on it, so its handle is already filled when they need it.
void Animator::Bind(AnimationSystem& system) {
  const AnimatorController& ctrl = *m_Ctrl;
  const size_t n = ctrl.bones.size();
  // The step tables are used only when their sizes fit the bone list; otherwise the path text is
  // searched with Find.
  const bool stepped = ctrl.boneStepStart.size() == n + 1 && ctrl.boneBase.size() == n;
  Transform& self = GetTransform();
  m_Bind.assign(n, BoneBind{});
  for (size_t b = 0; b < n; ++b) {
    const std::string& path = ctrl.bones[b];
    Transform* t = nullptr;
    const int base = b < ctrl.boneBase.size() ? ctrl.boneBase[b] : -1;
    // The walk from the root passes the base bone: go on from where it was found (a missing base
    // means this one is missing too).
    const Transform* from = &self;
    if (base >= 0) {
      GameObject* found = m_Bind[static_cast<size_t>(base)].bone.Get();
      from = found ? &found->GetTransform() : nullptr;
    }
    if (path.empty()) {
      t = &self;
    } else if (stepped) {
      t = Follow(from, path, ctrl.boneSteps.data() + ctrl.boneStepStart[b], ctrl.boneSteps.data() + ctrl.boneStepStart[b + 1]);
    } else if (from) {
      // With base "Hips" and path "Hips/Spine", substr(5) leaves "Spine" to find below the base.
      t = from->Find(base >= 0 ? std::string_view(path).substr(ctrl.bones[static_cast<size_t>(base)].size() + 1) : path);
    }
    if (!t) {
      if (system.Library().FirstReport(ctrl.file + "\nbone\n" + Object().Name() + "\n" + path))
        Log::Errorf("{}: no object \"{}\" below \"{}\" for the clips to animate", ctrl.file, path, Object().Name());
      continue;
    }
    BoneBind& bind = m_Bind[b];
    bind.bone = &t->Object();
    bind.pos = t->LocalPosition();
    bind.rot = t->LocalRotation();
    bind.scale = t->LocalScale();
  }
  // Set even when bones were missing, so the search and its string work are not repeated every
  // update.
  m_Bound = true;
}

// A loop of length 2 at time 5.5 gives 5.5 - 2 * 2 = 1.5; without looping it stays at 2. The wrap
// is done in double, so long play times lose little precision.
float Animator::ClipTime(const Playback& p) const {
  const AnimatorState& s = m_Ctrl->states[static_cast<size_t>(p.state)];
  const double len = s.clip->length;
  return static_cast<float>(s.loop ? p.time - std::floor(p.time / len) * len : std::min(p.time, len));
}

// Writes only channels that have keys; the rest of the arrays keeps what the caller put there.
void Animator::SamplePose(const Playback& p, float u, glm::vec3* pos, glm::quat* rot, glm::vec3* scale) const {
  const AnimatorState& s = m_Ctrl->states[static_cast<size_t>(p.state)];
  const AnimationClip& clip = *s.clip;
  for (size_t k = 0; k < clip.tracks.size(); ++k) {
    const BoneTrack& track = clip.tracks[k];
    const auto b = static_cast<size_t>(s.trackBones[k]);
    if (!track.position.empty()) pos[b] = SampleKeys(track.position, u);
    if (!track.rotation.empty()) rot[b] = SampleKeys(track.rotation, u);
    if (!track.scale.empty()) scale[b] = SampleKeys(track.scale, u);
  }
}

void Animator::WritePose(AnimationSystem& system) {
  const size_t n = m_Bind.size();
  if (n == 0) return;
  AnimationSystem::PoseScratch& sc = system.Scratch(n);
  const auto& states = m_Ctrl->states;
  // If either playing state leaves a channel to the bind pose, the result depends on this object
  // and must not be shared.
  const bool ownBind = !states[static_cast<size_t>(m_Current.state)].posesEveryChannel ||
                       (m_Blending && !states[static_cast<size_t>(m_Fading.state)].posesEveryChannel);
  AnimationSystem::PoseKey key;
  key.controller = m_Ctrl.get();
  key.state = m_Current.state;
  key.clipTime = ClipTime(m_Current);
  if (m_Blending) {
    key.fadeState = m_Fading.state;
    key.fadeClipTime = ClipTime(m_Fading);
    // m_Blending implies a duration above 0, so the division is defined. 0.05 s into a 0.2 s
    // crossfade gives 0.25.
    key.weight = std::clamp(m_BlendElapsed / m_BlendDuration, 0.0f, 1.0f);
  }
  // A pose that takes nothing from this animator's bind pose is the same for every animator with
  // the same key: one made earlier in the walk is written as it is.
  const AnimationSystem::SharedPose* shared = ownBind ? nullptr : system.FindPose(key);
  AnimationSystem::SharedPose pose;
  if (shared) {
    pose = *shared;
  } else {
    // A pose to keep is made where it is kept; any other in the scratch.
    AnimationSystem::PoseSlot made = ownBind ? AnimationSystem::PoseSlot{} : system.FreePose(n);
    // No slot means the pose is either tied to this bind pose or could not be given room; both are
    // built in the first scratch layer.
    const bool keep = made.pos != nullptr;
    if (!keep) made = {sc.pos[0].data(), sc.rot[0].data(), sc.scale[0].data()};
    // The fading pose goes to the second scratch layer, as only the finished mix is kept.
    const AnimationSystem::PoseSlot fade{sc.pos[1].data(), sc.rot[1].data(), sc.scale[1].data()};
    // A pose starts from the bind pose for the channels its clip leaves alone; only the channels
    // the controller animates are written to the bones.
    const auto start = [&](const Playback& p, const AnimationSystem::PoseSlot& into) {
      // Entries left unset here are channels outside boneChannels, and the final loop does not
      // write those to a bone.
      if (states[static_cast<size_t>(p.state)].posesEveryChannel) return;
      for (size_t b = 0; b < n; ++b) {
        into.pos[b] = m_Bind[b].pos;
        into.rot[b] = m_Bind[b].rot;
        into.scale[b] = m_Bind[b].scale;
      }
    };
    start(m_Current, made);
    SamplePose(m_Current, key.clipTime, made.pos, made.rot, made.scale);
    if (m_Blending) {
      start(m_Fading, fade);
      SamplePose(m_Fading, key.fadeClipTime, fade.pos, fade.rot, fade.scale);
      const float w = key.weight;
      for (size_t b = 0; b < n; ++b) {
        // Weight 0 is the fading pose and 1 the current one: from 0 to 4 at weight 0.25 gives 1.
        made.pos[b] = fade.pos[b] + (made.pos[b] - fade.pos[b]) * w;
        made.rot[b] = Nlerp(fade.rot[b], made.rot[b], w);
        made.scale[b] = fade.scale[b] + (made.scale[b] - fade.scale[b]) * w;
      }
    }
    // Registered only after the blend, so the key stands for the finished pose.
    if (keep) system.KeepPose(key);
    pose = {made.pos, made.rot, made.scale};
  }
  // The hot loop of the animation step (every animator's every bone, every frame): bones are
  // looked up again only after the World freed objects, and nothing is reloaded per bone.
  if (m_BonesFreed != GetWorld().ObjectsFreed()) CheckBones();
  const BoneBind* bind = m_Bind.data();
  const unsigned* channels = m_Ctrl->boneChannels.data();
  for (size_t b = 0; b < n; ++b) {
    Transform* t = bind[b].transform;
    if (!t) continue;
    // The mask covers the whole controller, so channels that none of its clips animate stay free
    // for other code to set.
    const unsigned ch = channels[b];
    if (ch & kChannelPosition) t->SetLocalPosition(pose.pos[b]);
    if (ch & kChannelRotation) t->SetLocalRotation(pose.rot[b]);
    if (ch & kChannelScale) t->SetLocalScale(pose.scale[b]);
  }
}

// Turns handles into raw pointers that hold until the world frees another object. Bones never
// found or since destroyed become null and are skipped.
void Animator::CheckBones() {
  for (BoneBind& bind : m_Bind) {
    GameObject* bone = bind.bone.Get();
    bind.transform = bone ? &bone->GetTransform() : nullptr;
  }
  m_BonesFreed = GetWorld().ObjectsFreed();
}

// With a local rotation of 90 degrees about Y, a clip offset of (0, 0, 1) moves the object by (1,
// 0, 0) in its parent's space.
void Animator::MoveRoot(const glm::vec3& clipDelta) {
  Transform& t = GetTransform();
  t.SetLocalPosition(t.LocalPosition() + t.LocalRotation() * clipDelta);
}

}  // namespace engine
