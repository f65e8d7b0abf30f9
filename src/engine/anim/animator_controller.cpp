/*
 * Looks up parameters and states by name and builds the bone tables that animators bind and pose
 * with. IndexBones works in passes that depend on each other: first the bone list with its merged
 * channels, then which states cover all of them, then each bone's base, then the path steps below
 * that base.
 */
#include "engine/anim/animator_controller.h"

#include <string_view>
#include <vector>

namespace engine {

// A linear search where the first match wins; -1 means not found.
int AnimatorController::FindParameter(std::string_view name) const {
  for (size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].name == name) return static_cast<int>(i);
  return -1;
}

int AnimatorController::FindState(std::string_view name) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == name) return static_cast<int>(i);
  return -1;
}

void AnimatorController::IndexBones() {
  bones.clear();
  boneChannels.clear();
  for (AnimatorState& s : states) {
    s.trackBones.clear();
    if (!s.clip) continue;
    // One entry is pushed per track, keeping trackBones parallel to the clip's tracks.
    for (const BoneTrack& track : s.clip->tracks) {
      int index = -1;
      for (size_t b = 0; b < bones.size(); ++b)
        if (bones[b] == track.path) index = static_cast<int>(b);
      if (index < 0) {
        index = static_cast<int>(bones.size());
        bones.push_back(track.path);
        boneChannels.push_back(0u);
      }
      boneChannels[static_cast<size_t>(index)] |= track.Channels();
      s.trackBones.push_back(index);
    }
  }
  // Needs a second pass, since boneChannels is complete only after every state's tracks were
  // merged.
  std::vector<unsigned> posed;
  for (AnimatorState& s : states) {
    posed.assign(bones.size(), 0u);
    for (size_t k = 0; k < s.trackBones.size(); ++k)
      posed[static_cast<size_t>(s.trackBones[k])] |= s.clip->tracks[k].Channels();
    s.posesEveryChannel = s.clip != nullptr && posed == boneChannels;
  }
  boneBase.assign(bones.size(), -1);
  for (size_t b = 0; b < bones.size(); ++b) {
    const std::string& path = bones[b];
    for (size_t a = 0; a < b; ++a) {
      const std::string& base = bones[a];
      // The '/' check makes "Hips" a base of "Hips/Spine" but not of "HipsLeft".
      const bool prefix = !base.empty() && base.size() < path.size() && path[base.size()] == '/' &&
                          path.compare(0, base.size(), base) == 0;
      if (prefix && (boneBase[b] < 0 || base.size() > bones[static_cast<size_t>(boneBase[b])].size()))
        boneBase[b] = static_cast<int>(a);
    }
  }
  boneSteps.clear();
  boneStepStart.assign(1, 0u);
  for (size_t b = 0; b < bones.size(); ++b) {
    const std::string_view path = bones[b];
    const int base = boneBase[b];
    size_t at = base >= 0 ? bones[static_cast<size_t>(base)].size() + 1 : 0;
    // For "Hips/Spine/Head" with base "Hips", `at` starts at 5 and the steps are Spine (5, size 5)
    // and Head (11, size 4).
    while (at < path.size()) {
      const size_t slash = path.find('/', at);
      const size_t end = slash == std::string_view::npos ? path.size() : slash;
      const std::string_view part = path.substr(at, end - at);
      const PathStep::Kind kind = part == ".."                  ? PathStep::Parent
                                  : part == "." || part.empty() ? PathStep::Same
                                                                : PathStep::Child;
      boneSteps.push_back({kind, static_cast<unsigned>(at), static_cast<unsigned>(end - at)});
      at = slash == std::string_view::npos ? path.size() : slash + 1;
    }
    // Pushed for an empty path too, so its range is empty and the table keeps one entry more than
    // the bones.
    boneStepStart.push_back(static_cast<unsigned>(boneSteps.size()));
  }
}

}  // namespace engine
