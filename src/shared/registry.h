#pragma once
// The game's values that survive a relaunch, over the preferences store of the game's services
// table (GameServices().prefs). Getters return the default below when a key is absent; setters change
// memory only, and Save() hands the store to its background writer (the game calls it at its
// flush points: a passed level, a draw from the recurring levels, a coin update that asks for it).
//
//   key                         kind                 default
//   CurrentLevelKey             int                  1       (1-based level being played)
//   ExtendedLevelLastIndexKey   int                  0       (0-based template drawn for the stored
//                                                            level when it lies past the catalogue)
//   CoinCountKey                int                  0
//   SoundPrefKey                bool as 1/0          1       (on)
//   VibrationPrefKey            bool as 1/0          0       (off)
//   BestScoreKey                int                  0
//
// The booleans read as true when the stored integer is greater than 0, so 2 is on and -1 off.
// The level number (1 or more) and the coins (0 or more) have ranges; a stored value outside its
// range is no value the game could have written (a hand-edited or foreign file):
// CheckStoredValues() drops it, with one error line, so its default applies.
#include <string_view>

class Registry {
 public:
  Registry() = delete;

  static constexpr std::string_view CurrentLevelKey = "CurrentLevelKey";
  static constexpr std::string_view ExtendedLevelLastIndexKey = "ExtendedLevelLastIndexKey";
  static constexpr std::string_view CoinCountKey = "CoinCountKey";
  static constexpr std::string_view SoundPrefKey = "SoundPrefKey";
  static constexpr std::string_view VibrationPrefKey = "VibrationPrefKey";
  static constexpr std::string_view BestScoreKey = "BestScoreKey";

  [[nodiscard]] static int CurrentLevelNo();
  static void SetCurrentLevelNo(int value);
  [[nodiscard]] static int ExtendedLevelLastIndex();
  static void SetExtendedLevelLastIndex(int value);
  [[nodiscard]] static int CoinCount();
  static void SetCoinCount(int value);
  [[nodiscard]] static bool SoundEnabled();
  static void SetSoundEnabled(bool value);
  [[nodiscard]] static bool VibrationEnabled();
  static void SetVibrationEnabled(bool value);
  [[nodiscard]] static int BestScore();
  static void SetBestScore(int value);

  // Drops a stored level number or coin count outside its range, with one error line each naming
  // the file, the key and the value. The game manager calls it when it is
  // created, before it reads any of them.
  static void CheckStoredValues();
  // Readies the store for the keys above and starts its writer, so that no setter or save of
  // play allocates (nothing is written: an unset key stays absent). The game manager calls it
  // when it is created, after CheckStoredValues().
  static void PrepareSaves();

  // Hands the store to its writer and returns at once (the game thread never waits for the disk);
  // every write the writer finishes is traced as "saved" with the coins and level it stored.
  static void Save();
  // Reports the writes finished since the last call: a "saved" trace line for each (in order, with
  // the coins and level it stored) and, through the store, one error line per run of failed
  // writes. The game calls it once a frame (and Save() calls it).
  static void ReportSaves();
  // The last write failed: the disk refuses the save (the game shows a notice).
  [[nodiscard]] static bool SaveFailing();
  static void SetString(std::string_view key, std::string_view value);
  [[nodiscard]] static bool HasKey(std::string_view key);
  // Erases every entry of the store (the debug panel's data reset); not written until Save().
  static void DeleteAll();
};
