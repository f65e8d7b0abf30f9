#include "app_runner.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>

#include "app_window.h"
#include "frame_driver.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/scene/world.h"
#include "engine/serial/resource_store.h"
#include "engine/services/analytics.h"
#include "engine/services/data_dir.h"
#include "engine/services/prefs_store.h"
#include "engine/services/remote_config.h"
#include "engine/services/social.h"
#include "engine/services/trace.h"
#include "game/game_manager.h"
#include "game/game_setup.h"
#include "game/registry.h"
#include "config/config.h"

namespace {

constexpr float kHeadlessStep = 1.0f / 60.0f;
// A headless run with no stop condition ends after ten minutes of game frames.
constexpr int64_t kHeadlessFrameCap = 36000;

std::filesystem::path RemoteConfigPath(const CommandLine& cl, const std::filesystem::path& dataDir) {
  return cl.remoteConfigFile.empty() ? dataDir / "remote_config.json" : std::filesystem::path(cl.remoteConfigFile);
}

void PrintSummary(const RunStats& s, uint64_t seed, const std::filesystem::path& dataDir, bool saved) {
  const double game = static_cast<double>(s.frames) * static_cast<double>(kHeadlessStep);
  std::printf("piggyback run\n");
  std::printf("  frames            %lld (%.1f s at 60 fps) in %.3f s of wall time (%.0fx real time)\n",
              static_cast<long long>(s.frames), game, s.wallSeconds, s.wallSeconds > 0 ? game / s.wallSeconds : 0.0);
  std::printf("  levels passed     %d\n", s.levelsPassed);
  std::printf("  deaths            %d\n", s.deaths);
  std::printf("  current level     %d\n", Registry::CurrentLevelNo());
  std::printf("  coins             %d\n", Registry::CoinCount());
  std::printf("  seed              %llu\n", static_cast<unsigned long long>(seed));
  std::printf("  save              %s (%s)\n", saved ? "flushed" : "FAILED", engine::PrefsFilePath(dataDir).string().c_str());
}

int RunHeadless(engine::World& world, const CommandLine& cl, FrameDriver& driver) {
  const bool bounded = cl.frames || cl.seconds || cl.levels;
  while (!driver.ShouldStop() && (bounded || driver.Stats().frames < kHeadlessFrameCap)) {
    driver.BeforeStep();
    world.Step(kHeadlessStep);
    driver.AfterStep();
  }
  return 0;
}

}  // namespace

int RunApp(const CommandLine& cl) {
  engine::Log::SetEcho(true);
  if (cl.hasWindowProbe) return CanOpenWindow() ? 0 : 1;
  const std::filesystem::path dataDir = cl.dataDir.empty() ? engine::DefaultDataDir() : std::filesystem::path(cl.dataDir);
  const uint64_t seed = cl.seed.value_or(static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
  engine::Random::InitState(seed);

  engine::PrefsStore prefs(engine::PrefsFilePath(dataDir));
  engine::SetPrefs(&prefs);
  engine::InstallEventLogServices(dataDir);
  if (!cl.traceFile.empty() && !engine::Trace::Open(cl.traceFile)) return 2;
  // The configuration is read before the game scene exists, so the level catalogue can use it.
  Varnox::Config::Instance();
  engine::SetRemoteConfigService(std::make_unique<engine::FileRemoteConfig>(RemoteConfigPath(cl, dataDir)));
  engine::RemoteConfigService()->Reload();

  int exitCode = 0;
  {
    engine::World world;
    world.Resources().SetRoot(cl.assetsDir.empty() ? engine::ResourceStore::DefaultRoot() : std::filesystem::path(cl.assetsDir));
    world.GetInput().screen = {cl.width, cl.height, 326.0f};
    InstallGameSubsystems(world);
    FrameDriver driver(world, cl);
    if (!driver.Open()) {
      exitCode = 2;
    } else if (!world.LoadSceneNow("Boot")) {
      std::fprintf(stderr, "piggyback: cannot start: the scene \"Boot\" is missing under %s\n", world.Resources().Root().string().c_str());
      exitCode = 1;
    } else {
      const auto start = std::chrono::steady_clock::now();
      exitCode = cl.headless ? RunHeadless(world, cl, driver) : RunWindowed(world, cl, driver, prefs);
      driver.Stats().wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      // The store is flushed on quit.
      const bool saved = prefs.Save();
      PrintSummary(driver.Stats(), seed, dataDir, saved);
      if (!saved) exitCode = 1;
    }
  }
  engine::SetAnalyticsService(nullptr);
  engine::SetSocialService(nullptr);
  engine::SetRemoteConfigService(nullptr);
  engine::Trace::Close();
  engine::SetPrefs(nullptr);
  engine::Log::SetEcho(false);
  return exitCode;
}
