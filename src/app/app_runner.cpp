#include "app_runner.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>

#include "auto_player.h"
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
#include "input_record.h"
#include "shared/game_state.h"

namespace {

constexpr float kHeadlessStep = 1.0f / 60.0f;

struct RunStats {
  int64_t frames = 0;
  int levelsPassed = 0;
  int deaths = 0;
  double wallSeconds = 0.0;
};

// Counts passes and failures as the state machine reports them.
class StateWatcher {
 public:
  void Poll(RunStats& stats) {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    const GameState s = gm->GameState();
    if (s != m_Last) {
      if (s == GameState::LevelPassed) ++stats.levelsPassed;
      if (s == GameState::GameOver) ++stats.deaths;
      m_Last = s;
    }
  }

 private:
  GameState m_Last = GameState::MainMenu;
};

std::filesystem::path RemoteConfigPath(const CommandLine& cl, const std::filesystem::path& dataDir) {
  return cl.remoteConfigFile.empty() ? dataDir / "remote_config.json" : std::filesystem::path(cl.remoteConfigFile);
}

bool ShouldStop(const CommandLine& cl, const RunStats& stats, double gameSeconds) {
  if (cl.frames && stats.frames >= *cl.frames) return true;
  if (cl.seconds && stats.frames * static_cast<double>(kHeadlessStep) >= *cl.seconds) return true;
  if (cl.levels && stats.levelsPassed >= *cl.levels) return true;
  return false;
}

void PrintSummary(const RunStats& s, uint64_t seed, const std::filesystem::path& dataDir, bool saved) {
  const double game = s.frames * static_cast<double>(kHeadlessStep);
  std::printf("piggyback headless run\n");
  std::printf("  frames            %lld (%.1f s at 60 fps) in %.3f s of wall time (%.0fx real time)\n",
              static_cast<long long>(s.frames), game, s.wallSeconds, s.wallSeconds > 0 ? game / s.wallSeconds : 0.0);
  std::printf("  levels passed     %d\n", s.levelsPassed);
  std::printf("  deaths            %d\n", s.deaths);
  std::printf("  current level     %d\n", Registry::CurrentLevelNo());
  std::printf("  coins             %d\n", Registry::CoinCount());
  std::printf("  seed              %llu\n", static_cast<unsigned long long>(seed));
  std::printf("  save              %s (%s)\n", saved ? "flushed" : "FAILED", engine::PrefsFilePath(dataDir).string().c_str());
}

}  // namespace

int RunApp(const CommandLine& cl) {
  engine::Log::SetEcho(true);
  if (cl.hasWindowProbe) return 1;  // this build has no window backend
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

  InputRecorder recorder;
  InputReplay replay;
  if (!cl.recordFile.empty() && !recorder.Open(cl.recordFile)) return 2;
  if (!cl.replayFile.empty() && !replay.Load(cl.replayFile)) return 2;

  int exitCode = 0;
  {
    engine::World world;
    world.Resources().SetRoot(cl.assetsDir.empty() ? engine::ResourceStore::DefaultRoot() : std::filesystem::path(cl.assetsDir));
    world.GetInput().screen = {cl.width, cl.height, 326.0f};
    InstallGameSubsystems(world);
    if (!world.LoadSceneNow("Boot")) {
      std::fprintf(stderr, "piggyback: cannot start: the scene \"Boot\" is missing under %s\n", world.Resources().Root().string().c_str());
      exitCode = 1;
    } else {
      AutoPlayer autoplay(world);
      StateWatcher watcher;
      RunStats stats;
      const auto start = std::chrono::steady_clock::now();
      while (!ShouldStop(cl, stats, engine::Time::GameTime())) {
        if (cl.autoplay) autoplay.BeforeFrame();
        replay.Feed(world.GetTime().frameCount + 1, world.GetInput());
        world.Step(kHeadlessStep);
        recorder.Write(world.GetTime().frameCount, world.GetInput().FrameEvents());
        ++stats.frames;
        watcher.Poll(stats);
        if (!cl.autoplay && !cl.frames && !cl.seconds && !cl.levels && replay.Finished() && stats.frames >= 600) break;
      }
      stats.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      // The store is flushed on quit.
      const bool saved = prefs.Save();
      PrintSummary(stats, seed, dataDir, saved);
      if (!saved) exitCode = 1;
    }
  }
  engine::SetAnalyticsService(nullptr);
  engine::SetSocialService(nullptr);
  engine::SetRemoteConfigService(nullptr);
  engine::Trace::Close();
  engine::SetPrefs(nullptr);
  return exitCode;
}
