/*
 * Checks the static Registry accessors against a real preferences store. Registry reaches its
 * store through the bound service table, so a test has to put a store there before the first call;
 * the tests then write on one side and read on the other. Most of them use the fixture's in-memory
 * store, and the last one uses a file to follow values through saving and reopening.
 */
#include "test_world.h"
#include "shared/registry.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

#include "engine/core/log.h"

#include "engine/services/prefs_store.h"
#include "engine/services/temp_dir.h"

namespace {

// A new fixture is built for each test, so each starts with an empty store. Members are destroyed
// in reverse order, so the store outlives the table that points to it.
class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override { m_Services.Table().prefs = &m_Store; }
  engine::PrefsStore m_Store;
  testutil::BoundServices m_Services;
};

// Each accessor pair, the key text it uses on disk and its fresh-install default.
struct IntAccessor {
  const char* key;
  std::function<int()> get;
  std::function<void(int)> set;
  int freshValue;
};

// A new integer setting needs a row here to be covered by the default, key and reset tests. The
// level number is the one whose default is 1 and not 0.
const IntAccessor kInts[] = {
    {"CurrentLevelKey", Registry::CurrentLevelNo, Registry::SetCurrentLevelNo, 1},
    {"ExtendedLevelLastIndexKey", Registry::ExtendedLevelLastIndex, Registry::SetExtendedLevelLastIndex, 0},
    {"CoinCountKey", Registry::CoinCount, Registry::SetCoinCount, 0},
    {"BestScoreKey", Registry::BestScore, Registry::SetBestScore, 0},
};

struct FlagAccessor {
  const char* key;
  std::function<bool()> get;
  std::function<void(bool)> set;
  bool freshValue;
};

const FlagAccessor kFlags[] = {
    {"SoundPrefKey", Registry::SoundEnabled, Registry::SetSoundEnabled, true},
    {"VibrationPrefKey", Registry::VibrationEnabled, Registry::SetVibrationEnabled, false},
};

TEST_F(RegistryTest, FreshInstallReadsTheDefaults) {
  for (const IntAccessor& a : kInts) {
    SCOPED_TRACE(a.key);
    EXPECT_EQ(a.get(), a.freshValue);
    // Reading a default must not write it, so the key is still absent after the getter has run.
    EXPECT_FALSE(Registry::HasKey(a.key));
  }
  for (const FlagAccessor& f : kFlags) {
    SCOPED_TRACE(f.key);
    EXPECT_EQ(f.get(), f.freshValue);
  }
}

TEST_F(RegistryTest, AccessorsUseTheirNamedKeys) {
  // These texts name the values in saved files; changing one would orphan what is already stored
  // under it.
  EXPECT_EQ(Registry::CurrentLevelKey, "CurrentLevelKey");
  EXPECT_EQ(Registry::ExtendedLevelLastIndexKey, "ExtendedLevelLastIndexKey");
  EXPECT_EQ(Registry::CoinCountKey, "CoinCountKey");
  EXPECT_EQ(Registry::SoundPrefKey, "SoundPrefKey");
  EXPECT_EQ(Registry::VibrationPrefKey, "VibrationPrefKey");
  EXPECT_EQ(Registry::BestScoreKey, "BestScoreKey");
  for (const IntAccessor& a : kInts) {
    SCOPED_TRACE(a.key);
    // Setters pass even a negative number through unchanged, as ranges are applied only by
    // CheckStoredValues. The fallback of 99 would reveal a key that was never written.
    a.set(-7);
    EXPECT_EQ(m_Store.GetInt(a.key, 99), -7);
    m_Store.SetInt(a.key, 123456);
    EXPECT_EQ(a.get(), 123456);
  }
}

TEST_F(RegistryTest, FlagsAreStoredAsOneAndZeroAndReadAsGreaterThanZero) {
  struct Stored {
    int value;
    bool reads;
  };
  for (const FlagAccessor& f : kFlags) {
    SCOPED_TRACE(f.key);
    for (const Stored s : {Stored{2, true}, Stored{1, true}, Stored{0, false}, Stored{-1, false}}) {
      m_Store.SetInt(f.key, s.value);
      EXPECT_EQ(f.get(), s.reads) << "stored " << s.value;
    }
    f.set(true);
    EXPECT_EQ(m_Store.GetInt(f.key, 99), 1);
    f.set(false);
    EXPECT_EQ(m_Store.GetInt(f.key, 99), 0);
  }
}

TEST_F(RegistryTest, DeleteAllBringsEveryValueBackToItsDefault) {
  for (const IntAccessor& a : kInts) a.set(42);
  // The opposite of each default, so a flag that DeleteAll missed would show.
  for (const FlagAccessor& f : kFlags) f.set(!f.freshValue);
  Registry::SetString("TutorialSeen", "yes");
  Registry::DeleteAll();
  for (const IntAccessor& a : kInts) EXPECT_EQ(a.get(), a.freshValue) << a.key;
  for (const FlagAccessor& f : kFlags) EXPECT_EQ(f.get(), f.freshValue) << f.key;
  EXPECT_FALSE(Registry::HasKey("TutorialSeen"));
}

// Values outside their range are dropped (their defaults apply) with one line each; values in
// range, flags of any value and other keys stay as they are.
TEST_F(RegistryTest, StoredValuesOutsideTheirRangeFallBackToTheirDefaults) {
  struct Stored {
    const char* key;
    int value;
    int reads;  // through the accessor after the check
    bool refused;
  };
  // Both edges of each range are covered: 0 coins is kept, but level 0 is refused and reads as 1.
  // Index -1 is valid and must not turn into the default 0.
  const Stored cases[] = {
      {"CoinCountKey", -5, 0, true},          {"CoinCountKey", 0, 0, false},
      {"CoinCountKey", INT_MAX, INT_MAX, false}, {"CurrentLevelKey", 0, 1, true},
      {"CurrentLevelKey", INT_MIN, 1, true},  {"CurrentLevelKey", 1, 1, false},
      {"ExtendedLevelLastIndexKey", -1, -1, false}, {"ExtendedLevelLastIndexKey", 17, 17, false},
  };
  for (const Stored& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.value));
    m_Store.DeleteAll();
    m_Store.SetInt(c.key, c.value);
    // A negative flag is planted in every case to show that it is neither dropped nor logged.
    m_Store.SetInt("SoundPrefKey", -1);
    // Created anew for each case, so the error count below belongs to this case alone.
    engine::LogCapture cap;
    Registry::CheckStoredValues();
    const int reads = std::string(c.key) == "CoinCountKey"      ? Registry::CoinCount()
                      : std::string(c.key) == "CurrentLevelKey" ? Registry::CurrentLevelNo()
                                                                : Registry::ExtendedLevelLastIndex();
    EXPECT_EQ(reads, c.reads);
    EXPECT_EQ(Registry::HasKey(c.key), !c.refused);
    EXPECT_EQ(m_Store.GetInt("SoundPrefKey", 99), -1) << "flags have no range";
    ASSERT_EQ(cap.Errors().size(), c.refused ? 1u : 0u);
    if (c.refused) {
      EXPECT_NE(cap.Errors()[0].find(std::string("\"") + c.key + "\" holds " + std::to_string(c.value)),
                std::string::npos)
          << cap.Errors()[0];
    }
  }
}

TEST(RegistryFileTest, ValuesReachTheDiskOnlyOnSaveAndSurviveARelaunch) {
  testutil::TempDir dir;
  const auto file = dir.Path() / "prefs.json";
  testutil::BoundServices services;
  {
    engine::PrefsStore store(file);
    services.Table().prefs = &store;
    Registry::SetCurrentLevelNo(5);
    Registry::SetCoinCount(300);
    Registry::SetVibrationEnabled(true);
    Registry::SetString("Name", "Ada");
    // A second store opened on the same file sees only what is on disk, which must be nothing
    // before Save.
    EXPECT_EQ(engine::PrefsStore(file).Values().size(), 0u) << "a setter flushed the store";
    Registry::Save();
    Registry::SetCoinCount(310);  // not saved: lost at the relaunch
  }  // the store waits for its writer
  // Opened only after the first store's scope has ended, because its destructor waits for the
  // write to finish. The table still points to the old store until the next line rebinds it.
  engine::PrefsStore relaunched(file);
  services.Table().prefs = &relaunched;
  EXPECT_EQ(Registry::CurrentLevelNo(), 5);
  EXPECT_EQ(Registry::CoinCount(), 300);
  EXPECT_TRUE(Registry::VibrationEnabled());
  // Never set above, so this is the default and not a stored value.
  EXPECT_TRUE(Registry::SoundEnabled());
  EXPECT_TRUE(Registry::HasKey("Name"));
  // `relaunched` is destroyed before `services`, so the table goes back to the store that
  // `services` owns and is not left pointing to a dead one.
  services.Table().prefs = &services.Headless().Prefs();
}

}  // namespace
