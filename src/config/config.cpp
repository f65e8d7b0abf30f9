/*
 * Pulls the tunable values out of the remote configuration service and keeps the last usable ones.
 * Each read runs level config, integers and test name in that order, at construction when a
 * service is present and again on every loaded event. Helpers report a broken level config or an
 * absent service by throwing ReadError, which ReadConfigValues turns into one log line. Syntax
 * errors inside the level order do not throw: they are logged on the spot and yield no order, and
 * the read goes on.
 */
#include "config/config.h"

#include <exception>
#include <stdexcept>
#include <utility>

#include <nlohmann/json.hpp>

#include "config/config_text.h"
#include "config/level_number_list.h"
#include "engine/core/log.h"
#include "engine/core/parse_int.h"
#include "engine/scene/services.h"
#include "shared/game_services.h"

namespace Varnox {
namespace {

// An error that stops a read; `inner` is the underlying error's text (empty when there is none)
// and `place` the start of the line that names the file and key ("" when there is neither).
class ReadError : public std::runtime_error {
 public:
  explicit ReadError(const std::string& message, std::string inner = {}, std::string place = {})
      : std::runtime_error(message), m_Inner(std::move(inner)), m_Place(std::move(place)) {}
  [[nodiscard]] const std::string& Inner() const { return m_Inner; }
  [[nodiscard]] const std::string& Place() const { return m_Place; }

 private:
  std::string m_Inner;
  std::string m_Place;
};

// A missing or null member is ordinary and gives none, while a member of another type throws and
// so ends the whole read, including the values that would be read after it.
std::optional<std::string> MemberText(const nlohmann::json& object, const char* name, const std::string& place) {
  const auto it = object.find(name);
  if (it == object.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) throw ReadError(fmt::format("levelConfig member \"{}\" is not a text", name), {}, place);
  return it->get<std::string>();
}

LevelConfigModel DeserializeLevelConfig(const std::string& text, const std::string& place) {
  nlohmann::json object;
  try {
    object = nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception& e) {
    // The library's exception becomes a ReadError so that the log line can carry the file and key
    // along with the parser's own text.
    throw ReadError("levelConfig is not valid JSON", e.what(), place);
  }
  if (!object.is_object()) throw ReadError("levelConfig is not a JSON object", {}, place);
  return {MemberText(object, "lo", place), MemberText(object, "ls", place)};
}

// The start of every line about one value: its source and key ("Remote config F: key "k": ").
std::string PlaceOf(const engine::RemoteConfig& service, std::string_view key) {
  return fmt::format("Remote config {}: key \"{}\": ", service.Source(), key);
}

// The order text is echoed cut to a readable length (Log::Excerpt).
bool FailOrder(std::string_view place, std::string_view message, std::string_view data) {
  engine::Log::Errorf("{}{}{}", place, message, engine::Log::Excerpt(data));
  return false;
}

// One item of a level order, white space already removed.
bool ParseOrderItem(const std::string& item, std::string_view data, std::string_view place, LevelNumberList& list) {
  // A dash anywhere selects the range branch, so "-5" is split into "" and "5" and is never read
  // as a negative number.
  if (item.find('-') == std::string::npos) {
    const auto number = engine::ParseInt32(item);
    if (!number) return FailOrder(place, "Config ParseLevel SingleNumber Parse Error with data: ", data);
    list.Add(*number);
    return true;
  }
  const auto parts = SplitKeepEmpty(item, '-');
  // "1-2-3" gives three parts and is refused here.
  if (parts.size() != 2) return FailOrder(place, "Config ParseLevel MultiNumber Length Error with data: ", data);
  const auto first = engine::ParseInt32(RemoveWhitespace(parts[0]));
  if (!first) return FailOrder(place, "Config ParseLevel MultiNumber FirstNumber Parse Error with data: ", data);
  const auto second = engine::ParseInt32(RemoveWhitespace(parts[1]));
  if (!second) return FailOrder(place, "Config ParseLevel MultiNumber SecondNumber Parse Error with data: ", data);
  // A range past the cap counts as a malformed range: the order is refused like any other.
  if (!list.AddRange(*first, *second))
    return FailOrder(place, "Config ParseLevel MultiNumber Length Error with data: ", data);
  return true;
}

}  // namespace

Config& Config::Instance() {
  static Config instance;
  return instance;
}

// Passes a lookup instead of a pointer, so the services table is consulted afresh on each use and
// a service that appears later is found.
Config::Config()
    : Config(
          [] {
            engine::Services* services = GameServicesOrNull();
            return services ? services->remoteConfig : nullptr;
          },
          GameRemoteConfigLoaded()) {}

// `loaded` is kept by reference and used again in the destructor, so the event must outlive this
// reader. Without a service the first read is skipped quietly and left to the loaded event.
Config::Config(std::function<engine::RemoteConfig*()> service, engine::RemoteConfigLoadedEvent& loaded)
    : m_Service(std::move(service)), m_Loaded(loaded) {
  m_LoadedToken = m_Loaded.Add([this] { OnRemoteConfigLoaded(); });
  if (m_Service()) ReadConfigValues();
}

// The registered callback captures `this`, so it must be gone before the object is.
Config::~Config() { m_Loaded.Remove(m_LoadedToken); }

engine::RemoteConfig& Config::Service() const {
  engine::RemoteConfig* service = m_Service();
  if (!service) throw ReadError("the remote configuration service is not present");
  return *service;
}

// A throw skips the steps after it: a broken levelConfig leaves the integers and the test name at
// their earlier values, and RemoteConfigInited as it was. Subscribers are called either way.
void Config::ReadConfigValues() {
  try {
    ReadLevelConfig();
    ReadInts();
    ReadTestName();
    RemoteConfigInited = true;
  } catch (const ReadError& e) {
    // ReadError derives from std::exception, so this handler has to come first or its place and
    // inner text would be lost.
    engine::Log::Errorf("{}Config ReadConfigValues General with exception: {} --- innerexception: {}", e.Place(), e.what(),
                        engine::Log::Excerpt(e.Inner()));
  } catch (const std::exception& e) {
    engine::Log::Errorf("Config ReadConfigValues General with exception: {} --- innerexception: ", e.what());
  }
  if (OnRemoteConfigInited.empty()) return;
  // Iterates over a copy because a subscriber may add to the list while it runs, which could
  // invalidate the iterators. One added that way is first called at the next read.
  const auto subscribers = OnRemoteConfigInited;
  for (const auto& subscriber : subscribers) subscriber();
}

// An unsupplied value, or one that throws, leaves the previous m_LevelData in place, since the
// assignment comes last. A syntax error in "lo" does replace it, with an order of none beside the
// new level set.
void Config::ReadLevelConfig() {
  const engine::RemoteConfig& service = Service();
  const std::string text = service.GetString("levelConfig", InvalidString);
  if (text.empty() || text == InvalidString) return;
  const std::string place = PlaceOf(service, "levelConfig");
  LevelConfigModel model = DeserializeLevelConfig(text, place);
  std::optional<std::vector<int32_t>> order;
  if (model.LevelOrder) {
    order = ParseLevel(*model.LevelOrder, place + "member \"lo\": ");
  } else {
    engine::Log::Errorf("{}Config Parse level exception: the level order text \"lo\" is missing --- data: ", place);
    // Missing text gives an empty list, which stays distinct from the none of a syntax error.
    order.emplace();
  }
  m_LevelData = LevelData{std::move(order), std::move(model.LevelSet)};
}

// CheckInvalidInt returns true for usable numbers, zero included. The default of -1 fails it, so
// an unsupplied key keeps the earlier value.
void Config::ReadInts() {
  if (const int32_t value = Service().GetInt("interstitialStart", -1); CheckInvalidInt(value)) {
    m_IntersititialLevelStart = value;
  }
  if (const int32_t value = Service().GetInt("interstitialInterval", -1); CheckInvalidInt(value)) {
    m_IntersititialIntervalSeconds = value;
  }
  if (const int32_t value = Service().GetInt("bannerActive", -1); CheckInvalidInt(value)) {
    // 0 turns the banner off and any positive number turns it on.
    m_BannerActive = value != 0;
  }
}

void Config::ReadTestName() {
  std::string name = Service().GetString("testName", InvalidString);
  if (!name.empty() && name != InvalidString) m_TestName = std::move(name);
}

// "3, 5-7, 6" gives 3, 5, 6, 7: the second 6 is a repeat. One bad item drops the entire order, not
// just that item.
std::optional<std::vector<int32_t>> Config::ParseLevel(std::string_view data, std::string_view place) {
  LevelNumberList list;
  try {
    for (const std::string_view piece : SplitKeepEmpty(data, ',')) {
      if (!ParseOrderItem(RemoveWhitespace(piece), data, place, list)) return std::nullopt;
    }
  } catch (const std::exception& e) {
    // Out of memory and the like: keep what was collected.
    engine::Log::Errorf("{}Config Parse level exception: {} --- data: {}", place, e.what(), engine::Log::Excerpt(data));
  }
  return std::move(list).Take();
}

}  // namespace Varnox
