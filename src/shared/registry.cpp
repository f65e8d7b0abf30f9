#include "shared/registry.h"

#include <cstdint>
#include <iterator>
#include <vector>

#include "engine/core/log.h"
#include "engine/scene/services.h"
#include "engine/services/prefs_store.h"
#include "engine/services/trace.h"
#include "shared/game_services.h"

namespace {

engine::PrefsStore& Store() { return *GameServices().prefs; }
engine::Trace& Tracer() { return *GameServices().trace; }

bool ReadFlag(std::string_view key, int defaultValue) { return Store().GetInt(key, defaultValue) > 0; }
void WriteFlag(std::string_view key, bool value) { Store().SetInt(key, value ? 1 : 0); }

// The smallest value each ranged key may hold; the default of each is within range.
struct RangedKey {
  std::string_view key;
  int min;
  int defaultValue;
};

}  // namespace

void Registry::CheckStoredValues() {
  // (A negative recurring index needs no check: the level choice reads it as "no index".)
  const RangedKey ranged[] = {{CurrentLevelKey, 1, 1}, {CoinCountKey, 0, 0}};
  engine::PrefsStore& store = Store();
  for (const RangedKey& r : ranged) {
    if (!store.HasKey(r.key)) continue;
    const int value = store.GetInt(r.key, r.min);
    if (value >= r.min) continue;
    const std::string file = store.FilePath().empty() ? std::string("(memory)") : store.FilePath().string();
    engine::Log::Errorf("Preferences file {}: \"{}\" holds {}, below its least value {}; the default {} is used", file,
                        r.key, value, r.min, r.defaultValue);
    store.DeleteKey(r.key);
  }
}

int Registry::CurrentLevelNo() { return Store().GetInt(CurrentLevelKey, 1); }
void Registry::SetCurrentLevelNo(int value) { Store().SetInt(CurrentLevelKey, value); }

int Registry::ExtendedLevelLastIndex() { return Store().GetInt(ExtendedLevelLastIndexKey, 0); }
void Registry::SetExtendedLevelLastIndex(int value) { Store().SetInt(ExtendedLevelLastIndexKey, value); }

int Registry::CoinCount() { return Store().GetInt(CoinCountKey, 0); }
void Registry::SetCoinCount(int value) { Store().SetInt(CoinCountKey, value); }

bool Registry::SoundEnabled() { return ReadFlag(SoundPrefKey, 1); }
void Registry::SetSoundEnabled(bool value) { WriteFlag(SoundPrefKey, value); }

bool Registry::VibrationEnabled() { return ReadFlag(VibrationPrefKey, 0); }
void Registry::SetVibrationEnabled(bool value) { WriteFlag(VibrationPrefKey, value); }

int Registry::BestScore() { return Store().GetInt(BestScoreKey, 0); }
void Registry::SetBestScore(int value) { Store().SetInt(BestScoreKey, value); }

namespace {

// The coins and level each recent save handed over, by its number, for its "saved" line. A save
// overtaken by a newer one is never reported, so a few dozen slots are plenty.
struct HandedOver {
  const engine::PrefsStore* store = nullptr;
  uint64_t generation = 0;
  int coins = 0;
  int level = 0;
};
HandedOver g_HandedOver[64];
std::vector<engine::FinishedSave> g_Finished;  // reused: steady reporting allocates nothing

}  // namespace

void Registry::PrepareSaves() {
  static constexpr std::string_view kKeys[] = {CurrentLevelKey, ExtendedLevelLastIndexKey, CoinCountKey,
                                               SoundPrefKey,    VibrationPrefKey,          BestScoreKey};
  Store().Prepare(kKeys);
  // Saves finished since the last report: a few a frame at most.
  g_Finished.reserve(16);
}

void Registry::Save() {
  HandedOver handed{&Store(), 0, CoinCount(), CurrentLevelNo()};
  handed.generation = Store().SaveInBackground();
  g_HandedOver[handed.generation % std::size(g_HandedOver)] = handed;
  ReportSaves();
}

void Registry::ReportSaves() {
  // A traced run waits for the writer (which still writes on its own thread), so that every
  // save is reported in the frame that handed it over and none is overtaken: the trace is then
  // the same on every run and on every platform, threads or none.
  if (Tracer().IsOpen()) Store().WaitForWriter();
  Store().TakeFinished(g_Finished);
  if (!Tracer().IsOpen()) return;
  for (const engine::FinishedSave& save : g_Finished) {
    if (!save.ok) continue;
    const HandedOver& slot = g_HandedOver[save.generation % std::size(g_HandedOver)];
    // A save the game did not hand over itself (the quit flush) stored what memory holds now.
    const bool known = slot.store == &Store() && slot.generation == save.generation;
    Tracer().Event("saved", {{"coins", known ? slot.coins : CoinCount()}, {"level", known ? slot.level : CurrentLevelNo()}});
  }
}

bool Registry::SaveFailing() { return Store().SaveFailing(); }
void Registry::SetString(std::string_view key, std::string_view value) { Store().SetString(key, value); }
bool Registry::HasKey(std::string_view key) { return Store().HasKey(key); }
void Registry::DeleteAll() { Store().DeleteAll(); }
