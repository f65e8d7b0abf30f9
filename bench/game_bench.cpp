// Figures of the whole game run headless (they print, nothing gates on them):
//  * autoplay speed against real time over the authored levels 1 to 5;
//  * the cost of one frame of play (logic, physics, animation, tweens: one World::Step) at p50
//    and p99, in generated levels with 20, 200 and 500 carriers, and per carrier;
//  * heap allocations per frame of play after the level has loaded (landings, throws and the
//    payout included), and in the frames of a death; apart, those of the frame that ends play
//    (the level passed, the game over);
//  * a level change (the old level torn down, the new one built, its first frame) by size.
// The built-in player drives the pointer as in `piggyback --headless --autoplay`; only the
// World::Step calls are timed and their allocations counted, not the player's own look at the
// scene (it is a stand-in for the person holding the phone).
// PP_ALLOC_STACKS=N prints where the first N allocations of the counted frames come from.
//
// The assets come from PP_ASSETS_DIR, or from the build folder's copy next to this program.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "alloc_counter.h"
#include "bench_assets.h"
#include "headless_world.h"
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "analytics/analytics.h"
#include "auto_player.h"
#include "engine/core/random.h"
#include "engine/scene/world.h"
#include "engine/serial/resource_store.h"
#include "engine/services/event_log_services.h"
#include "engine/services/prefs_store.h"
#include "game/game_manager.h"
#include "game/game_setup.h"
#include "shared/game_state.h"
#include "shared/registry.h"


namespace {

constexpr float kStep = 1.0f / 60.0f;
using Clock = std::chrono::steady_clock;

using bench::AssetsDir;

// An assets folder that is the real one but for the level catalogue: one generated level.
class GeneratedAssets {
 public:
  explicit GeneratedAssets(const std::string& level) {
    std::string pattern = (std::filesystem::temp_directory_path() / "pp_game_bench_XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return;
    m_Root = pattern;
    for (const auto& entry : std::filesystem::directory_iterator(AssetsDir())) {
      const std::string name = entry.path().filename().string();
      if (name != "Levels" && name != "LevelInfo.json") std::filesystem::create_directory_symlink(entry.path(), m_Root / name);
    }
    std::filesystem::create_directories(m_Root / "Levels");
    std::ofstream(m_Root / "Levels" / "Level001.json") << level;
    std::ofstream(m_Root / "LevelInfo.json") << R"({"LevelCount": 1, "LastUpdated": 0})";
  }
  ~GeneratedAssets() {
    std::error_code ec;
    if (!m_Root.empty()) std::filesystem::remove_all(m_Root, ec);
  }
  [[nodiscard]] const std::filesystem::path& Root() const { return m_Root; }

 private:
  std::filesystem::path m_Root;
};

std::string Num(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
  return buf;
}

// A straight level like the authored ones: ground, the kill volume under it (below the track's
// top, so walking carriers do not touch it), `carriers` carriers in `lanes` lanes `gap` apart
// from z = 10, the finish, the staircase.
std::string CarrierLevel(int carriers, int lanes, float gap) {
  const int rows = (carriers + lanes - 1) / lanes;
  const float finish = 10.0f + gap * static_cast<float>(rows) + 6.0f;
  const float stairs = finish + 12.0f;
  const float length = stairs + 20.0f;
  std::string out = R"({"name": "Generated", "components": [{"type": "Level", "fields": {"StartPoint": "StartPoint", "Stairs": [)";
  for (int k = 0; k < 9; ++k) out += std::string(k ? ", " : "") + "\"Stairs/Stair" + std::to_string(k) + "\"";
  out += R"(]}}], "children": [{"name": "StartPoint"},)";
  out += R"({"name": "Ground", "position": [0, -0.5, )" + Num(length / 2 - 10) + R"(], "components": [{"type": "BoxCollider", "fields": {"Size": [12, 1, )" +
         Num(length) + R"(]}}]},)";
  out += R"({"name": "Fall", "tag": "EndingTrigger", "layer": 12, "position": [0, -5.65, )" + Num(length / 2 - 10) +
         R"(], "components": [{"type": "BoxCollider", "fields": {"Size": [20, 9.3, )" + Num(length + 10) + R"(], "IsTrigger": true}}]},)";
  const float speeds[] = {3.0f, 3.5f, 4.0f};
  const float wallets[] = {10.0f, 12.0f, 14.0f};
  for (int i = 0; i < carriers; ++i) {
    const int row = i / lanes, lane = i % lanes;
    const float x = lanes == 1 ? 0.0f : -4.0f + 8.0f * static_cast<float>(lane) / static_cast<float>(lanes - 1);
    const float z = 10.0f + gap * static_cast<float>(row);
    out += R"({"template": "templates/CarrierNPC", "name": "Carrier)" + std::to_string(i + 1) + R"(", "position": [)" + Num(x) +
           ", 0, " + Num(z) + R"(], "overrides": [{"path": "", "component": "NPCController", "fields": {"m_Speed": )" +
           Num(speeds[i % 3]) + R"(}}, {"path": "", "component": "NPCManager", "fields": {"m_TotalMoney": )" + Num(wallets[i % 3]) +
           "}}]},";
  }
  out += R"({"name": "Finish", "tag": "Finish", "layer": 12, "position": [0, 2, )" + Num(finish) +
         R"(], "components": [{"type": "BoxCollider", "fields": {"Size": [12, 4, 1], "IsTrigger": true}}]},)";
  out += R"({"name": "StairsStart", "tag": "StairsStart", "layer": 12, "position": [0, 2, )" + Num(stairs) +
         R"(], "components": [{"type": "BoxCollider", "fields": {"Size": [12, 4, 0.5], "IsTrigger": true}}]},)";
  out += R"({"name": "Stairs", "position": [0, 0, )" + Num(stairs) + R"(], "children": [)";
  for (int k = 0; k < 9; ++k) {
    out += std::string(k ? ", " : "") + R"({"name": "Stair)" + std::to_string(k) + R"(", "position": [0, )" + Num(0.2f * (k + 1)) + ", " +
           Num(0.6f + 0.8f * k) + R"(], "scale": [4, )" + Num(0.4f * (k + 1)) +
           R"(, 0.8], "components": [{"type": "MeshRenderer", "fields": {"Mesh": "box", "Material": "lit"}}]})";
  }
  out += "]}]}";
  return out;
}

// The event log and the trace as `piggyback --headless --trace FILE` runs them, in a temporary
// folder of their own: the analytics and social calls go to events.jsonl there, and every
// traced event to trace.jsonl.
class LoggedServices {
 public:
  LoggedServices() {
    std::string pattern = (std::filesystem::temp_directory_path() / "pp_game_bench_log_XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return;
    m_Dir = pattern;
    m_Services.emplace(m_Dir);
  }
  ~LoggedServices() {
    m_Services.reset();
    std::error_code ec;
    if (!m_Dir.empty()) std::filesystem::remove_all(m_Dir, ec);
  }
  // Points `services`' analytics and social entries here and opens its trace in the folder.
  void Install(engine::HeadlessServices& services) {
    if (!m_Services) return;
    engine::Services& table = services.Table();
    m_Services->analytics.TraceTo(table.trace);
    m_Services->social.TraceTo(table.trace);
    table.analytics = &m_Services->analytics;
    table.social = &m_Services->social;
    (void)services.Trace().Open((m_Dir / "trace.jsonl").string());
  }

 private:
  std::filesystem::path m_Dir;
  std::optional<engine::EventLogServices> m_Services;
};

// The game as the app runs it headless: a memory store, the game's subsystems, the game scene
// (what the boot scene leaves behind), and the built-in player.
struct GameOptions {
  uint64_t seed = 1;
  bool logged = false;  // the analytics and social calls go to an event log and the trace is written, as in the program
  int level = 0;        // the level number stored before the game starts (0: the store's, level 1)
};
class HeadlessGame {
 public:
  explicit HeadlessGame(const std::filesystem::path& assets, const GameOptions& options = {}) {
    engine::Random::InitState(options.seed);
    if (options.logged) m_Logged.emplace();
    m_World = std::make_unique<HeadlessWorld>();
    if (m_Logged) m_Logged->Install(m_World->Headless());
    if (options.level > 0) Registry::SetCurrentLevelNo(options.level);
    m_World->Resources().SetRoot(assets);
    InstallGameSubsystems(*m_World);
    m_Loaded = m_World->LoadSceneNow("Game");
    if (m_Loaded) (void)Varnox::Analytics::Instance(*m_World);
    m_Player = std::make_unique<AutoPlayer>(*m_World);
  }
  ~HeadlessGame() {
    m_Player.reset();
    m_World.reset();
    m_Logged.reset();
  }

  [[nodiscard]] bool Loaded() const { return m_Loaded; }
  [[nodiscard]] GameState State() const {
    const GameManager* gm = GameManager::Instance();
    return gm ? gm->GameState() : GameState::MainMenu;
  }
  // One frame: the player looks and queues pointer events, then the world steps. Returns the
  // seconds the step took; counts passes and failures as the state changes. With `watch`, the
  // step's allocations are reported as PP_ALLOC_STACKS asks. LastAllocations(): the step's count.
  double Frame(bool watch = false) {
    if (!m_Passive || State() != GameState::Playing) m_Player->BeforeFrame();
    std::optional<bench::AllocationWatch> watching;
    if (watch) watching.emplace();
    const uint64_t before = bench::Allocations();
    const auto start = Clock::now();
    m_World->Step(kStep);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    m_LastAllocations = bench::Allocations() - before;
    watching.reset();
    const GameState s = State();
    if (s != m_Last) {
      m_Passed += s == GameState::LevelPassed;
      m_Failed += s == GameState::GameOver;
      m_Last = s;
    }
    return seconds;
  }
  [[nodiscard]] uint64_t LastAllocations() const { return m_LastAllocations; }
  [[nodiscard]] int Passed() const { return m_Passed; }
  [[nodiscard]] int Failed() const { return m_Failed; }
  // A passive player taps through the panels but never aims.
  void SetPassive(bool passive) { m_Passive = passive; }
  template <typename T>
  T& AddSubsystem(std::unique_ptr<T> s) {
    return m_World->AddSubsystem(std::move(s));
  }

 private:
  std::optional<LoggedServices> m_Logged;  // outlives the World, whose table points at it
  std::unique_ptr<HeadlessWorld> m_World;
  std::unique_ptr<AutoPlayer> m_Player;
  bool m_Loaded = false;
  bool m_Passive = false;
  uint64_t m_LastAllocations = 0;
  GameState m_Last = GameState::MainMenu;
  int m_Passed = 0, m_Failed = 0;
};

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5));
  return v[i];
}

// Autoplay over the authored levels 1 to 5, from the main menu to the fifth pass. Counters:
// game seconds played, wall seconds stepping, and their ratio (the aim is 500x or more: a
// 40-second level in under 80 ms).
void BM_AutoplayLevels1To5(benchmark::State& state) {
  double game = 0.0, wall = 0.0;
  int frames = 0, passed = 0, failed = 0;
  for (auto _ : state) {
    HeadlessGame g(AssetsDir());
    if (!g.Loaded()) {
      state.SkipWithError("the scene \"Game\" is missing: set PP_ASSETS_DIR");
      return;
    }
    double seconds = 0.0;
    int n = 0;
    for (; n < 40000 && g.Passed() < 5; ++n) seconds += g.Frame();
    state.SetIterationTime(seconds);
    game += n * static_cast<double>(kStep);
    wall += seconds;
    frames += n;
    passed += g.Passed();
    failed += g.Failed();
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["game_s"] = game / runs;
  state.counters["frames"] = frames / runs;
  state.counters["levels_passed"] = passed / runs;
  state.counters["deaths"] = failed / runs;
  state.counters["x_realtime"] = wall > 0 ? game / wall : 0.0;
  state.counters["ms_per_40s_level"] = wall > 0 ? 40.0 / (game / wall) * 1000.0 : 0.0;
}
BENCHMARK(BM_AutoplayLevels1To5)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// The same play as a player starts it: the built program (<build>/piggyback, next to this
// program's folder), start-up, level loads, saves and exit included, timed from its start to its
// exit; the frames come from its summary. Counters: the median whole-process wall time and
// game seconds per wall second at that median.
void BM_AutoplayLevels1To5WholeProcess(benchmark::State& state) {
  char exe[4096];
  const ssize_t len = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
  const std::filesystem::path program =
      len > 0 ? std::filesystem::path(std::string(exe, static_cast<size_t>(len))).parent_path().parent_path() / "piggyback"
              : std::filesystem::path("piggyback");
  if (!std::filesystem::exists(program)) {
    state.SkipWithError("the game program is not built next to the benchmarks");
    return;
  }
  std::vector<double> walls;
  int frames = 0;
  for (auto _ : state) {
    std::string dir = (std::filesystem::temp_directory_path() / "pp_game_bench_run_XXXXXX").string();
    if (!::mkdtemp(dir.data())) {
      state.SkipWithError("no temporary folder for the save");
      return;
    }
    const std::string command = fmt::format("'{}' --headless --autoplay --levels 5 --seed 7 --data-dir '{}' --assets '{}' 2>/dev/null",
                                            program.string(), dir, AssetsDir().string());
    const auto start = Clock::now();
    FILE* out = ::popen(command.c_str(), "r");
    std::string summary;
    char buffer[512];
    while (out && std::fgets(buffer, sizeof buffer, out)) summary += buffer;
    const int status = out ? ::pclose(out) : -1;
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    std::filesystem::remove_all(dir);
    const size_t at = summary.find("frames");
    if (status != 0 || at == std::string::npos) {
      state.SkipWithError("the game did not play its five levels");
      return;
    }
    frames = std::atoi(summary.c_str() + at + 6);
    state.SetIterationTime(wall);
    walls.push_back(wall);
  }
  const double median = Percentile(walls, 0.5);
  state.counters["frames"] = frames;
  state.counters["median_wall_ms"] = median * 1000.0;
  state.counters["x_realtime"] = median > 0 ? frames * static_cast<double>(kStep) / median : 0.0;
}
BENCHMARK(BM_AutoplayLevels1To5WholeProcess)->UseManualTime()->Iterations(11)->Unit(benchmark::kMillisecond);

// Frames of play in a generated level: per-frame cost at p50, p99 and the worst frame, and heap
// allocations per frame after a warm-up (pools and queues at their size; aim: 0). With `die` the
// player never jumps: her first carrier's wallet runs dry, then her money, and she collapses with
// him; the frames counted run from the warm-up to the game over. After the end, the frames of the
// level-passed or game-over panel until the player's tap changes the level are counted apart
// (the tap's frame, which builds the next level, is not).
void PlayGeneratedLevel(benchmark::State& state, int carriers, int lanes, float gap, bool die = false, const GameOptions& options = {}) {
  GeneratedAssets assets(CarrierLevel(carriers, lanes, gap));
  std::vector<double> costs;
  uint64_t allocations = 0;
  int counted = 0, framesWithAllocations = 0;
  uint64_t worstAllocations = 0, exitAllocations = 0, afterEndAllocations = 0, worstAfterEnd = 0;
  int afterEndFrames = 0;
  int passed = 0, failed = 0;
  for (auto _ : state) {
    HeadlessGame g(assets.Root(), options);
    if (!g.Loaded()) {
      state.SkipWithError("the scene \"Game\" is missing: set PP_ASSETS_DIR");
      return;
    }
    g.SetPassive(die);
    double seconds = 0.0;
    int playing = 0;
    for (int n = 0; n < 6000 && g.Passed() < 1 && g.Failed() < 1; ++n) {
      const bool wasPlaying = g.State() == GameState::Playing;
      const double cost = g.Frame(wasPlaying && playing >= 120);  // watched after the warm-up
      const uint64_t made = g.LastAllocations();
      seconds += cost;
      // Frames of play: they start and end in play (a death's frames until the game over too).
      // The frame that ends play (the level passed, the game over) is counted on its own.
      if (wasPlaying && g.State() != GameState::Playing) exitAllocations = std::max(exitAllocations, made);
      if (!wasPlaying || g.State() != GameState::Playing) continue;
      costs.push_back(cost);
      if (++playing <= 120) continue;
      allocations += made;
      worstAllocations = std::max(worstAllocations, made);
      framesWithAllocations += made > 0;
      ++counted;
    }
    const GameState ended = g.State();
    for (int n = 0; n < 1200 && (ended == GameState::LevelPassed || ended == GameState::GameOver); ++n) {
      g.Frame(true);
      if (g.State() != ended) break;
      afterEndAllocations += g.LastAllocations();
      worstAfterEnd = std::max(worstAfterEnd, g.LastAllocations());
      ++afterEndFrames;
    }
    state.SetIterationTime(seconds);
    passed += g.Passed();
    failed += g.Failed();
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["carriers"] = carriers;
  state.counters["levels_passed"] = passed / runs;
  state.counters["deaths"] = failed / runs;
  state.counters["play_frames"] = static_cast<double>(costs.size());
  state.counters["p50_ms"] = Percentile(costs, 0.50) * 1e3;
  state.counters["p99_ms"] = Percentile(costs, 0.99) * 1e3;
  state.counters["max_ms"] = Percentile(costs, 1.0) * 1e3;
  state.counters["p50_us_per_carrier"] = Percentile(costs, 0.50) * 1e6 / carriers;
  state.counters["allocs_per_frame"] = counted ? static_cast<double>(allocations) / counted : 0.0;
  state.counters["frames_allocating"] = counted ? static_cast<double>(framesWithAllocations) / counted : 0.0;
  state.counters["worst_frame_allocs"] = static_cast<double>(worstAllocations);
  state.counters["end_of_play_frame_allocs"] = static_cast<double>(exitAllocations);  // the most of one
  state.counters["after_end_frames"] = afterEndFrames / runs;
  state.counters["after_end_allocs_per_frame"] = afterEndFrames ? static_cast<double>(afterEndAllocations) / afterEndFrames : 0.0;
  state.counters["after_end_worst_frame_allocs"] = static_cast<double>(worstAfterEnd);
}

void BM_PlayLevelWith20Carriers(benchmark::State& state) { PlayGeneratedLevel(state, 20, 4, 6.5f); }
BENCHMARK(BM_PlayLevelWith20Carriers)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_PlayStressLevelWith200Carriers(benchmark::State& state) { PlayGeneratedLevel(state, 200, 5, 3.0f); }
BENCHMARK(BM_PlayStressLevelWith200Carriers)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_PlayStressLevelWith500Carriers(benchmark::State& state) { PlayGeneratedLevel(state, 500, 5, 3.0f); }
BENCHMARK(BM_PlayStressLevelWith500Carriers)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

void BM_DieInLevelWith20Carriers(benchmark::State& state) { PlayGeneratedLevel(state, 20, 4, 6.5f, true); }
BENCHMARK(BM_DieInLevelWith20Carriers)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_DieInStressLevelWith200Carriers(benchmark::State& state) { PlayGeneratedLevel(state, 200, 5, 3.0f, true); }
BENCHMARK(BM_DieInStressLevelWith200Carriers)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// The same with the program's event log and an open trace: every analytics and social call
// written as a line of events.jsonl, every traced event as a line of the trace.
void BM_PlayLevelWith20CarriersLogged(benchmark::State& state) { PlayGeneratedLevel(state, 20, 4, 6.5f, false, {.logged = true}); }
BENCHMARK(BM_PlayLevelWith20CarriersLogged)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_PlayStressLevelWith200CarriersLogged(benchmark::State& state) { PlayGeneratedLevel(state, 200, 5, 3.0f, false, {.logged = true}); }
BENCHMARK(BM_PlayStressLevelWith200CarriersLogged)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_DieInLevelWith20CarriersLogged(benchmark::State& state) { PlayGeneratedLevel(state, 20, 4, 6.5f, true, {.logged = true}); }
BENCHMARK(BM_DieInLevelWith20CarriersLogged)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_DieInStressLevelWith200CarriersLogged(benchmark::State& state) { PlayGeneratedLevel(state, 200, 5, 3.0f, true, {.logged = true}); }
BENCHMARK(BM_DieInStressLevelWith200CarriersLogged)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// A two-digit level: its passed panel's text is longer than the one of level 1.
void BM_PlayLevel12With20CarriersLogged(benchmark::State& state) {
  PlayGeneratedLevel(state, 20, 4, 6.5f, false, {.logged = true, .level = 12});
}
BENCHMARK(BM_PlayLevel12With20CarriersLogged)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// A level change where the game makes one: the restart routine and the level-passed panel's tap
// call GoTo after the frame's physics (routines, the UI's LateFrame), so the old level is marked
// and the new one built late in a frame, the old one swept at that frame's end and the new one
// started in the next; physics never steps with both levels alive. This subsystem, added last,
// rebuilds the level at the end of the LateFrame hooks of the frame it is armed for.
class LateLevelChange : public engine::Subsystem {
 public:
  void Arm() { m_Armed = true; }
  // Seconds the rebuild call took and the moment it returned (for the rest of its frame).
  [[nodiscard]] double BuildSeconds() const { return m_Build; }
  [[nodiscard]] Clock::time_point Built() const { return m_Built; }
  void LateFrame(float) override {
    if (!m_Armed) return;
    m_Armed = false;
    const auto start = Clock::now();
    if (GameManager* gm = GameManager::Instance()) gm->Restart();
    m_Built = Clock::now();
    m_Build = std::chrono::duration<double>(m_Built - start).count();
  }

 private:
  bool m_Armed = false;
  double m_Build = 0.0;
  Clock::time_point m_Built;
};

// Timed: the rebuild call (GoTo: the old level swept, the new one built), the rest of its frame
// and the next frame (the new level's starts and first step), median of ten changes.
void LevelChange(benchmark::State& state, int carriers) {
  GeneratedAssets assets(CarrierLevel(carriers, 5, 3.0f));
  std::vector<double> changes, builds, rests, starts;
  for (auto _ : state) {
    HeadlessGame g(assets.Root());
    if (!g.Loaded()) {
      state.SkipWithError("the scene \"Game\" is missing: set PP_ASSETS_DIR");
      return;
    }
    LateLevelChange& change = g.AddSubsystem(std::make_unique<LateLevelChange>());
    for (int n = 0; n < 600 && g.State() != GameState::Playing; ++n) g.Frame();
    for (int k = 0; k < 10; ++k) {
      for (int n = 0; n < 30; ++n) g.Frame();
      change.Arm();
      g.Frame();  // the frame of the change
      const double rest = std::chrono::duration<double>(Clock::now() - change.Built()).count();
      const double first = g.Frame();  // the new level's first frame: its components start
      builds.push_back(change.BuildSeconds());
      rests.push_back(rest);
      starts.push_back(first);
      changes.push_back(change.BuildSeconds() + rest + first);
    }
    state.SetIterationTime(std::accumulate(changes.end() - 10, changes.end(), 0.0));
  }
  state.counters["carriers"] = carriers;
  state.counters["change_p50_ms"] = Percentile(changes, 0.5) * 1e3;
  state.counters["change_max_ms"] = Percentile(changes, 1.0) * 1e3;
  state.counters["goto_p50_ms"] = Percentile(builds, 0.5) * 1e3;
  state.counters["rest_of_frame_p50_ms"] = Percentile(rests, 0.5) * 1e3;
  state.counters["first_frame_p50_ms"] = Percentile(starts, 0.5) * 1e3;
  state.counters["us_per_carrier"] = Percentile(changes, 0.5) * 1e6 / carriers;
}

// Sizes up to the loader's limit (Level::kMaxCarriers): the cost per carrier stays flat when the
// change is linear.
void BM_LevelChange(benchmark::State& state) { LevelChange(state, static_cast<int>(state.range(0))); }
BENCHMARK(BM_LevelChange)->Arg(20)->Arg(50)->Arg(200)->Arg(500)->Arg(1000)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

// Start-up with a level as large as the loader allows, then the quit: the game is built and its
// level loaded (load_ms), it plays a second, and the World with everything in it is destroyed
// (quit_ms), as the program does at exit.
void BM_LoadAndQuit(benchmark::State& state) {
  const int carriers = static_cast<int>(state.range(0));
  GeneratedAssets assets(CarrierLevel(carriers, 5, 3.0f));
  std::vector<double> loads, quits;
  for (auto _ : state) {
    const auto start = Clock::now();
    auto g = std::make_unique<HeadlessGame>(assets.Root());
    if (!g->Loaded()) {
      state.SkipWithError("the scene \"Game\" is missing: set PP_ASSETS_DIR");
      return;
    }
    double load = std::chrono::duration<double>(Clock::now() - start).count();
    load += g->Frame();  // the level's components start in the first frame
    for (int n = 0; n < 60; ++n) g->Frame();
    const auto quit = Clock::now();
    g.reset();
    const double quitting = std::chrono::duration<double>(Clock::now() - quit).count();
    loads.push_back(load);
    quits.push_back(quitting);
    state.SetIterationTime(load + quitting);
  }
  state.counters["carriers"] = carriers;
  state.counters["load_ms"] = Percentile(loads, 0.5) * 1e3;
  state.counters["quit_ms"] = Percentile(quits, 0.5) * 1e3;
}
BENCHMARK(BM_LoadAndQuit)->Arg(20)->Arg(1000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

