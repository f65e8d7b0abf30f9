#pragma once
// The game's remotely tunable settings, read from the remote-configuration service: a level order
// with a level-set name, the advert timing values, the banner switch and the analytics test name.
// Every value is optional: one the service does not supply, or supplies in an unusable form, stays
// absent and the game runs on its built-in behaviour. Main thread only.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/services/remote_config.h"

namespace Varnox {

// A level order from the "levelConfig" value.
struct LevelData {
  // Level numbers (1-based) in play order, without repeats. Empty when the order text was missing
  // or reading it failed for a reason other than its syntax; none when the text held a syntax error.
  std::optional<std::vector<int32_t>> LevelOrder;
  // The level-set name exactly as supplied; nothing in the game interprets it.
  std::optional<std::string> LevelSet;
};

// The JSON object inside "levelConfig": {"lo": "<level order>", "ls": "<level set>"}. Other members
// are ignored; a missing or null member leaves its property none.
struct LevelConfigModel {
  std::optional<std::string> LevelOrder;  // "lo"
  std::optional<std::string> LevelSet;    // "ls"
};

class Config {
 public:
  // The service's default for string keys; a result equal to it means "not supplied".
  static constexpr std::string_view InvalidString = "_Invalid_";

  // The game's one reader, created on first use; it reads the remote configuration of the game's
  // services table (GameServices) and re-reads whenever it has loaded.
  [[nodiscard]] static Config& Instance();

  // Registers for the loaded notification and reads at once when a service is present. The game
  // uses Instance(); tests build their own readers over a service lookup and event of their choice.
  Config();
  Config(std::function<engine::RemoteConfig*()> service, engine::RemoteConfigLoadedEvent& loaded);
  ~Config();
  Config(const Config&) = delete;
  Config& operator=(const Config&) = delete;

  // Does nothing; calling Config::Instance().Init() makes sure the reader exists.
  void Init() {}

  // The last level order read, or none before the first usable "levelConfig". The level catalogue
  // takes LevelOrder from it (1-based numbers; it skips numbers outside its level count).
  [[nodiscard]] const std::optional<LevelData>& GetLevelData() const { return m_LevelData; }
  [[nodiscard]] const std::optional<std::string>& GetTestName() const { return m_TestName; }
  [[nodiscard]] std::optional<bool> GetBannerActive() const { return m_BannerActive; }
  [[nodiscard]] std::optional<int32_t> GetIntersititialLevelStart() const { return m_IntersititialLevelStart; }
  // Seconds between interstitials.
  [[nodiscard]] std::optional<int32_t> GetIntersititialIntervalSeconds() const { return m_IntersititialIntervalSeconds; }

  // Parses a level order: items separated by commas, each a number or two numbers joined by "-"
  // (a descending range when the first is larger), white space ignored. Numbers keep the order of
  // their first appearance. A syntax error, or ranges spanning more than
  // LevelNumberList::kMaxRangeNumbers numbers together, logs one error line and gives none. The
  // line starts with `place` (the reader passes the file and key the text came from) and echoes
  // the text cut to a readable length.
  [[nodiscard]] static std::optional<std::vector<int32_t>> ParseLevel(std::string_view data, std::string_view place = {});

  // True once a read has completed without error; never reset.
  bool RemoteConfigInited = false;
  // Called at the end of every read, successful or not. A consumer that needs the values checks
  // RemoteConfigInited and, while it is false, adds itself here.
  std::vector<std::function<void()>> OnRemoteConfigInited;

 private:
  void OnRemoteConfigLoaded() { ReadConfigValues(); }
  void ReadConfigValues();
  void ReadLevelConfig();
  void ReadInts();
  void ReadTestName();
  [[nodiscard]] engine::RemoteConfig& Service() const;
  [[nodiscard]] static bool CheckInvalidInt(int32_t number) { return number >= 0; }

  std::function<engine::RemoteConfig*()> m_Service;
  engine::RemoteConfigLoadedEvent& m_Loaded;
  engine::RemoteConfigLoadedEvent::Token m_LoadedToken = 0;

  std::optional<LevelData> m_LevelData;
  std::optional<int32_t> m_IntersititialLevelStart;
  std::optional<int32_t> m_IntersititialIntervalSeconds;
  std::optional<bool> m_BannerActive;
  std::optional<std::string> m_TestName;
};

}  // namespace Varnox
