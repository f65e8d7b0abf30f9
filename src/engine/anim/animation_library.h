#pragma once
// Loads animator controllers and animation clips (JSON assets, formats at the top of
// animator_controller.h and animation_clip.h) through a resource store's root and keeps each
// one, by file, for the rest of the run. A failed load logs one error naming the file, the JSON
// path and the problem, returns null and is remembered, so a broken asset shared by many
// characters is reported once.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "engine/anim/animation_clip.h"
#include "engine/anim/animator_controller.h"

namespace engine {

class ResourceStore;

class AnimationLibrary {
 public:
  // `path` is an asset path below the store's root ("anim/Rider.controller.json").
  std::shared_ptr<const AnimatorController> LoadController(const ResourceStore& store, const std::string& path);
  // The same, and `asked` becomes the library's own copy of `path`, shared: a caller that keeps it
  // can tell later whether it would ask for the same path, without a copy of its own per caller.
  std::shared_ptr<const AnimatorController> LoadController(const ResourceStore& store, const std::string& path,
                                                           std::shared_ptr<const std::string>& asked);
  std::shared_ptr<const AnimationClip> LoadClip(const ResourceStore& store, const std::string& path);

  // The parsers, without files. On failure they return null and set `error` to
  // "<file>: <json path>: <problem>". `loadClip` resolves a state's clip path (null on failure).
  using ClipLoader = std::function<std::shared_ptr<const AnimationClip>(const std::string& path)>;
  static std::shared_ptr<AnimationClip> ParseClip(std::string_view text, const std::string& file, std::string& error);
  static std::shared_ptr<AnimatorController> ParseController(std::string_view text, const std::string& file,
                                                             const ClipLoader& loadClip, std::string& error);

  // True the first time `key` is seen: lets callers log a repeated problem once.
  bool FirstReport(std::string_view key);
  // Successful loads so far (controllers and clips).
  [[nodiscard]] size_t LoadCount() const { return m_Loads; }

 private:
  std::shared_ptr<const AnimatorController> LoadControllerFile(const ResourceStore& store, const std::string& path);

  std::unordered_map<std::string, std::shared_ptr<const AnimatorController>> m_Controllers;
  // The same controllers by the asset path asked for, below m_PathsRoot: every character of a
  // level asks for its controller when it is created, and finding the file from the path builds
  // a filesystem path each time. Emptied when a store with another root asks.
  std::filesystem::path m_PathsRoot;
  struct ByPath {
    std::shared_ptr<const AnimatorController> controller;
    std::shared_ptr<const std::string> path;  // the key, for callers that keep it
  };
  std::unordered_map<std::string, ByPath> m_ControllersByPath;
  std::unordered_map<std::string, std::shared_ptr<const AnimationClip>> m_Clips;
  std::unordered_set<std::string> m_Reported;
  size_t m_Loads = 0;
};

}  // namespace engine
