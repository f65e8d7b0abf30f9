#include "app_runner.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>

#include "app_window.h"
#include "asset_location.h"
#include "config/config.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/scene/world.h"
#include "engine/serial/resource_store.h"
#include "engine/serial/type_registry.h"
#include "engine/services/data_dir.h"
#include "engine/services/event_log_services.h"
#include "engine/services/headless_services.h"
#include "engine/services/prefs_store.h"
#include "engine/services/remote_config.h"
#include "engine/services/social.h"
#include "engine/services/trace.h"
#include "frame_driver.h"
#include "game/game_manager.h"
#include "game/game_setup.h"
#include "game/game_types.h"
#include "game/level_checker.h"
#include "headless_world.h"
#include "input_record.h"
#include "shared/game_services.h"
#include "shared/registry.h"

namespace {

constexpr float kHeadlessStep = 1.0f / 60.0f;
// A headless run with no stop condition ends after ten minutes of game frames.
constexpr int64_t kHeadlessFrameCap = 36000;

std::filesystem::path RemoteConfigPath(const CommandLine& cl, const std::filesystem::path& dataDir) {
  return cl.remoteConfigFile.empty() ? dataDir / "remote_config.json" : std::filesystem::path(cl.remoteConfigFile);
}

// Loads --replay and checks what the command line asks against it. False (with one error line)
// when the recording cannot be replayed as this run would play it.
bool LoadReplay(const CommandLine& cl, InputReplay& replay) {
  if (!replay.Load(cl.replayFile)) return false;
  const RecordingHeader& header = replay.Header();
  if (cl.seed && *cl.seed != header.seed) {
    engine::Log::Errorf("{}: --seed {} differs from the seed {} the recording was made with; leave --seed out to replay it",
                        cl.replayFile, *cl.seed, header.seed);
    return false;
  }
  if (!header.fixedStep) {
    engine::Log::Errorf(
        "{}: line 1: the recording was made in a window at the display's own frame times; only recordings of fixed "
        "1/60 s frames (headless, --autoplay, --replay or --screenshot runs) replay exactly",
        cl.replayFile);
    return false;
  }
  return true;
}

// Puts `values` into a store: a replay plays on the save it was recorded with, in memory, and
// never reads or writes the player's own.
void Fill(engine::PrefsStore& store, const engine::PrefsMap& values) {
  for (const auto& [key, value] : values) {
    if (const int* i = std::get_if<int>(&value)) store.SetInt(key, *i);
    else store.SetString(key, std::get<std::string>(value));
  }
}

void PrintSummary(const RunStats& s, uint64_t seed, const engine::PrefsStore& prefs, bool saved) {
  const double game = static_cast<double>(s.frames) * static_cast<double>(kHeadlessStep);
  std::printf("piggyback run\n");
  std::printf("  frames            %lld (%.1f s at 60 fps) in %.3f s of wall time (%.0fx real time)\n",
              static_cast<long long>(s.frames), game, s.wallSeconds, s.wallSeconds > 0 ? game / s.wallSeconds : 0.0);
  std::printf("  levels passed     %d\n", s.levelsPassed);
  std::printf("  deaths            %d\n", s.deaths);
  std::printf("  current level     %d\n", Registry::CurrentLevelNo());
  std::printf("  coins             %d\n", Registry::CoinCount());
  std::printf("  seed              %llu\n", static_cast<unsigned long long>(seed));
  if (prefs.FilePath().empty()) {
    std::printf("  save              in memory only (a replay never touches the saved game)\n");
  } else {
    std::printf("  save              %s (%s)\n", saved ? "flushed" : "FAILED", prefs.FilePath().string().c_str());
  }
  if (s.replayDiverged) std::printf("  replay            DIVERGED from its recording (see the error above)\n");
}

void RunHeadless(engine::World& world, const CommandLine& cl, FrameDriver& driver) {
  const bool bounded = cl.frames || cl.seconds || cl.levels;
  while (!driver.ShouldStop() && (bounded || driver.Stats().frames < kHeadlessFrameCap)) {
    driver.BeforeStep();
    world.Step(kHeadlessStep);
    driver.AfterStep();
  }
}

// One run of the game: the services table and its backends, the World and the loop driver, from
// the command line to the summary. Kept on the heap, since in the browser the run outlives RunApp.
class AppSession {
 public:
  explicit AppSession(const CommandLine& cl) : m_Cl(cl) {}
  AppSession(const AppSession&) = delete;
  AppSession& operator=(const AppSession&) = delete;
  ~AppSession() { TearDown(); }

  // Fills the services table and loads the boot scene. 0 when the game can run, else the exit code.
  int Start() {
    engine::Services& table = m_Services.Table();
    if (!RegisterAllTypes(m_Services.Types())) {
      std::fprintf(stderr, "piggyback: cannot start: two component types share a name (see the errors above)\n");
      return 1;
    }
    m_DataDir = m_Cl.dataDir.empty() ? engine::DefaultDataDir() : std::filesystem::path(m_Cl.dataDir);
    const std::filesystem::path assets = AssetsFolder(m_Cl, ProgramFolder(m_Cl.program));
    const bool replaying = !m_Cl.replayFile.empty();
    InputReplay replay;
    if (replaying && !LoadReplay(m_Cl, replay)) return 2;
    m_Seed = replaying ? replay.Header().seed
                       : m_Cl.seed.value_or(static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    engine::Random::InitState(m_Seed);
    RecordingHeader header;
    header.seed = m_Seed;
    // Only a recording keeps the catalogue hash and only a replay checks it: hashing every level
    // file is most of a plain run's start-up, so other runs skip it.
    if (replaying || !m_Cl.recordFile.empty()) header.levels = CatalogueHash(assets, RemoteConfigPath(m_Cl, m_DataDir));
    // As the window loop decides: scripted runs step a fixed 1/60 s.
    header.fixedStep = m_Cl.headless || m_Cl.autoplay || replaying || !m_Cl.screenshotFile.empty();
    if (replaying && replay.Header().levels != header.levels) {
      engine::Log::Errorf(
          "{}: the recording was made with other levels or another remote configuration (catalogue hash {}, here {}); "
          "it cannot be replayed",
          m_Cl.replayFile, replay.Header().levels, header.levels);
      return 2;
    }
    if (replaying) {
      m_Prefs.emplace();
      Fill(*m_Prefs, replay.Header().save);
    } else {
      m_Prefs.emplace(engine::PrefsFilePath(m_DataDir));
    }
    header.save = m_Prefs->Values();
    table.prefs = &*m_Prefs;
    m_Bound.emplace(table);
    if (m_Cl.level) {
      // The level number alone chooses the template: a recurring draw left in the save must not.
      Registry::SetCurrentLevelNo(*m_Cl.level);
      Registry::SetExtendedLevelLastIndex(0);
    }
    m_EventLog.emplace(m_DataDir);
    m_EventLog->analytics.TraceTo(table.trace);
    m_EventLog->social.TraceTo(table.trace);
    table.analytics = &m_EventLog->analytics;
    table.social = &m_EventLog->social;
    if (!m_Cl.traceFile.empty() && !m_Services.Trace().Open(m_Cl.traceFile)) return 2;
    // The configuration is read before the game scene exists, so the level catalogue can use it.
    (void)Varnox::Config::Instance();
    m_RemoteConfig = std::make_unique<engine::FileRemoteConfig>(RemoteConfigPath(m_Cl, m_DataDir));
    m_RemoteConfig->NotifyTo(table.remoteConfigLoaded);
    table.remoteConfig = m_RemoteConfig.get();
    m_RemoteConfig->Reload();

    m_World.emplace(table);
    m_World->Resources().SetRoot(assets);
    m_World->GetInput().screen = {m_Cl.width, m_Cl.height, 326.0f};
    InstallGameSubsystems(*m_World);
    m_Driver.emplace(*m_World, m_Cl, std::move(replay), m_Seed);
    if (!m_Driver->Open(header)) return 2;
    if (!m_World->LoadSceneNow("Boot")) {
      // The store names the file, the place in it and the problem: a missing file or a refused one.
      std::fprintf(stderr, "piggyback: cannot start: %s\n", m_World->Resources().LastError().c_str());
      return 1;
    }
    m_Start = std::chrono::steady_clock::now();
    return 0;
  }

  // After the frames: flushes the store (the quit flush point), prints the summary and takes
  // the services down. Returns the process exit code.
  int Finish(int exitCode) {
    m_Driver->Stats().wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_Start).count();
    const RunStats stats = m_Driver->Stats();
    // The World goes first: the save writer and the event log's sync finish the writes they were
    // handed in the last frames while it is taken down, instead of after. Nothing in a teardown
    // sets the store (the quit flush below saves what play left in it, as before).
    m_Driver.reset();
    m_World.reset();
    // The event log's last batch goes to the disk while the save writer finishes what it was
    // handed: the two waits on the disk overlap instead of adding up. Both are on the disk
    // before the process ends, as before.
    if (m_EventLog) m_EventLog->log->Flush();
    const bool saved = m_Prefs->Save();
    Registry::ReportSaves();
    PrintSummary(stats, m_Seed, *m_Prefs, saved);
    if (!saved || stats.replayDiverged) exitCode = 1;
    TearDown();
    return exitCode;
  }

  [[nodiscard]] const CommandLine& Cl() const { return m_Cl; }
  [[nodiscard]] engine::World& World() { return *m_World; }
  [[nodiscard]] FrameDriver& Driver() { return *m_Driver; }
  [[nodiscard]] engine::PrefsStore& Prefs() { return *m_Prefs; }

 private:
  // The World goes first, then the table's entries go back to the headless backends before the
  // app's own ones go (the event log is flushed as it goes).
  void TearDown() {
    m_Driver.reset();
    m_World.reset();
    m_Bound.reset();
    engine::Services& table = m_Services.Table();
    table.remoteConfig = nullptr;
    m_RemoteConfig.reset();
    table.analytics = &m_Services.Analytics();
    table.social = &m_Services.Social();
    m_EventLog.reset();
    m_Services.Trace().Close();
    table.prefs = &m_Services.Prefs();
    m_Prefs.reset();
    engine::Log::SetEcho(false);
  }

  const CommandLine m_Cl;  // a copy: the browser's frames run after main() has returned
  engine::HeadlessServices m_Services;  // the table; the app points entries at its own backends
  std::filesystem::path m_DataDir;
  uint64_t m_Seed = 0;
  std::optional<engine::PrefsStore> m_Prefs;
  std::optional<engine::EventLogServices> m_EventLog;
  std::unique_ptr<engine::FileRemoteConfig> m_RemoteConfig;
  std::optional<ScopedGameServices> m_Bound;
  std::optional<engine::World> m_World;
  std::optional<FrameDriver> m_Driver;
  std::chrono::steady_clock::time_point m_Start;
};

}  // namespace

int RunApp(const CommandLine& cl) {
  if (cl.checkLevels) {
    HeadlessTable services;  // every component type, no device
    return RunLevelCheck(services.Table(), AssetsFolder(cl, ProgramFolder(cl.program)));
  }
  engine::Log::SetEcho(true);
  if (cl.hasWindowProbe) return CanOpenWindow() ? 0 : 1;
  auto session = std::make_unique<AppSession>(cl);
  if (const int failed = session->Start(); failed != 0) return failed;
  if (cl.headless) {
    RunHeadless(session->World(), session->Cl(), session->Driver());
    return session->Finish(0);
  }
  AppSession& s = *session;
  return RunWindowed(s.World(), s.Cl(), s.Driver(), s.Prefs(),
                     [session = std::shared_ptr<AppSession>(std::move(session))](int exitCode) { return session->Finish(exitCode); });
}
