// Figures of the saves (they print, nothing gates on them):
//  * the payout frames of the real game, headless with the built-in player over levels 1 to 5,
//    with the store on a real file: p50, p99 and the worst frame, and the game thread's heap
//    allocations per payout frame, once with the background writer (what the game does) and once
//    with the frame waiting until its save is on the disk (what a save on the game thread costs);
//  * one store save on its own: Save() (write, two fsyncs, rename, folder fsync) against
//    SaveInBackground() (the hand-over only).
// The data folder is a fresh one under $TMPDIR (else /tmp): put it on the disk to measure.
// Allocations are the game thread's only (every C and C++ one): the writer thread allocates by
// design (it encodes the file). PP_ALLOC_STACKS=N prints where the first N allocations of the
// game thread's frames of play (after a level's first half-second) come from.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "alloc_counter.h"
#include "analytics/analytics.h"
#include "auto_player.h"
#include "bench_assets.h"
#include "engine/core/random.h"
#include "engine/serial/resource_store.h"
#include "engine/services/prefs_store.h"
#include "game/game_manager.h"
#include "game/game_setup.h"
#include "headless_world.h"
#include "shared/game_state.h"

namespace {

constexpr float kStep = 1.0f / 60.0f;
using Clock = std::chrono::steady_clock;

using bench::AssetsDir;

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "pp_save_bench_XXXXXX").string();
    if (::mkdtemp(pattern.data())) m_Path = pattern;
  }
  ~TempFolder() {
    std::error_code ec;
    if (!m_Path.empty()) std::filesystem::remove_all(m_Path, ec);
  }
  [[nodiscard]] const std::filesystem::path& Path() const { return m_Path; }

 private:
  std::filesystem::path m_Path;
};

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5))];
}

// Levels 1 to 5 with the built-in player and a file store; the frames in which a payout changed
// the coin balance are timed. `waitForDisk`: each such frame ends only once its save is written.
void PlayPayouts(benchmark::State& state, bool waitForDisk) {
  std::vector<double> costs;
  uint64_t allocations = 0;
  int payoutFrames = 0;
  for (auto _ : state) {
    TempFolder data;
    engine::Random::InitState(1);
    engine::PrefsStore prefs(data.Path() / "prefs.json");
    {
      HeadlessWorld world;
      world.Services().prefs = &prefs;
      world.Resources().SetRoot(AssetsDir());
      InstallGameSubsystems(world);
      if (!world.LoadSceneNow("Game")) {
        state.SkipWithError("the scene \"Game\" is missing: set PP_ASSETS_DIR");
        return;
      }
      (void)Varnox::Analytics::Instance(world);
      AutoPlayer player(world);
      bool paid = false;
      int passed = 0, playing = 0;
      GameState last = GameState::MainMenu;
      for (int n = 0; n < 40000 && passed < 5; ++n) {
        GameManager* gm = GameManager::Instance();
        const int coinsBefore = gm ? gm->CoinCount : 0;
        player.BeforeFrame();
        std::optional<bench::AllocationWatch> watching;
        playing = gm && gm->GameState() == GameState::Playing ? playing + 1 : 0;
        if (playing > 30) watching.emplace(bench::AllocationWatch::Threads::Own);  // after the level's start
        const uint64_t allocsBefore = bench::ThreadAllocations();
        const auto start = Clock::now();
        world.Step(kStep);
        watching.reset();
        gm = GameManager::Instance();
        paid = gm && gm->CoinCount != coinsBefore && gm->GameState() == GameState::Playing;
        if (paid && waitForDisk) prefs.WaitForWriter();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        const uint64_t made = bench::ThreadAllocations() - allocsBefore;  // before this loop's own
        if (paid) {
          costs.push_back(seconds);
          allocations += made;
          ++payoutFrames;
        }
        const GameState s = gm ? gm->GameState() : GameState::MainMenu;
        passed += s != last && s == GameState::LevelPassed;
        last = s;
      }
    }
    prefs.Save();
  }
  state.counters["payout_frames"] = static_cast<double>(payoutFrames) / static_cast<double>(state.iterations());
  state.counters["p50_ms"] = Percentile(costs, 0.50) * 1e3;
  state.counters["p99_ms"] = Percentile(costs, 0.99) * 1e3;
  state.counters["max_ms"] = Percentile(costs, 1.0) * 1e3;
  state.counters["allocs_per_payout_frame"] = payoutFrames ? static_cast<double>(allocations) / payoutFrames : 0.0;
}

void BM_PayoutFramesWithTheBackgroundWriter(benchmark::State& state) { PlayPayouts(state, false); }
BENCHMARK(BM_PayoutFramesWithTheBackgroundWriter)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_PayoutFramesWaitingForTheDisk(benchmark::State& state) { PlayPayouts(state, true); }
BENCHMARK(BM_PayoutFramesWaitingForTheDisk)->Iterations(3)->Unit(benchmark::kMillisecond);

// One save of a store like the game's, on the calling thread.
void BM_StoreSaveOnTheCallingThread(benchmark::State& state) {
  TempFolder data;
  engine::PrefsStore store(data.Path() / "prefs.json");
  int coins = 0;
  for (auto _ : state) {
    store.SetInt("CoinCountKey", ++coins);
    store.SetInt("CurrentLevelKey", 3);
    benchmark::DoNotOptimize(store.Save());
  }
}
BENCHMARK(BM_StoreSaveOnTheCallingThread)->Unit(benchmark::kMicrosecond);

// The hand-over alone (the writer coalesces what it cannot keep up with), and its allocations.
void BM_StoreSaveInBackground(benchmark::State& state) {
  TempFolder data;
  engine::PrefsStore store(data.Path() / "prefs.json");
  std::vector<engine::FinishedSave> finished;
  int coins = 0;
  for (int i = 0; i < 100; ++i) {  // warm-up: the keys and the buffers exist
    store.SetInt("CoinCountKey", ++coins);
    store.SetInt("CurrentLevelKey", 3);
    store.SaveInBackground();
    store.TakeFinished(finished);
  }
  const uint64_t before = bench::ThreadAllocations();
  for (auto _ : state) {
    store.SetInt("CoinCountKey", ++coins);
    benchmark::DoNotOptimize(store.SaveInBackground());
    store.TakeFinished(finished);
  }
  state.counters["allocs_per_save"] =
      static_cast<double>(bench::ThreadAllocations() - before) / static_cast<double>(state.iterations());
  store.WaitForWriter();
}
BENCHMARK(BM_StoreSaveInBackground)->Unit(benchmark::kMicrosecond);

}  // namespace
