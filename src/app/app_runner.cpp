#include "app_runner.h"

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/scene/world.h"
#include "engine/serial/resource_store.h"
#include "engine/services/data_dir.h"
#include "engine/services/prefs_store.h"

namespace {

constexpr float kHeadlessStep = 1.0f / 60.0f;

std::filesystem::path AssetsDir(const CommandLine& cl) {
  if (!cl.assetsDir.empty()) return cl.assetsDir;
  return engine::ResourceStore::DefaultRoot();
}

}  // namespace

int RunApp(const CommandLine& cl) {
  engine::Log::SetEcho(true);
  if (cl.hasWindowProbe) return 1;  // no window backend in this build
  const std::filesystem::path dataDir = cl.dataDir.empty() ? engine::DefaultDataDir() : std::filesystem::path(cl.dataDir);
  const uint64_t seed = cl.seed.value_or(static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
  engine::Random::InitState(seed);

  engine::PrefsStore prefs(engine::PrefsFilePath(dataDir));
  engine::SetPrefs(&prefs);

  engine::World world;
  world.Resources().SetRoot(AssetsDir(cl));
  if (!world.LoadSceneNow("Boot")) {
    std::fprintf(stderr, "piggyback: cannot start: the scene \"Boot\" is missing under %s\n", AssetsDir(cl).string().c_str());
    engine::SetPrefs(nullptr);
    return 1;
  }
  const int64_t frames = cl.frames.value_or(cl.seconds ? static_cast<int64_t>(*cl.seconds * 60.0) : 600);
  const auto start = std::chrono::steady_clock::now();
  for (int64_t f = 0; f < frames; ++f) world.Step(kHeadlessStep);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const bool saved = prefs.Save();
  std::printf("piggyback headless: %lld frames (%.1f s of game time) in %.3f s, scene \"%s\", %zu objects, seed %llu, save %s (%s)\n",
              static_cast<long long>(frames), engine::Time::GameTime(), wall, world.ActiveSceneName().c_str(), world.ObjectCount(),
              static_cast<unsigned long long>(seed), saved ? "flushed" : "FAILED", engine::PrefsFilePath(dataDir).string().c_str());
  engine::SetPrefs(nullptr);
  return saved ? 0 : 1;
}
