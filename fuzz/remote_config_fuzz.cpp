// The remote configuration document: FileRemoteConfig reads the input as its file content, then the
// game's Config reads every key from it on the loaded notification. The input is also handed over as
// the "levelConfig" text itself, so the level-config JSON and the order grammar get fuzzed directly.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "config/config.h"
#include "engine/services/remote_config.h"
#include "fuzz_check.h"
#include "headless_world.h"

namespace {
using fuzz::Check;

// The service in a headless table bound to the game for the whole run, as the app has it.
engine::FileRemoteConfig& Service() {
  static engine::FileRemoteConfig* service = [] {
    static HeadlessTable services;
    static engine::FileRemoteConfig file("fuzz/remote_config.json");
    file.NotifyTo(services.Table().remoteConfigLoaded);
    services.Table().remoteConfig = &file;
    return &file;
  }();
  return *service;
}

// {"levelConfig": <text as a JSON string>, "testName": "fuzz"}. Bytes that are not UTF-8 stay raw,
// so such inputs exercise the document reader's refusal instead.
FUZZ_CHECK_NO_COVERAGE std::string WrapAsLevelConfig(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = R"({"levelConfig": ")";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      out += "\\u00";
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    } else {
      out += c;
    }
  }
  return out + R"(", "testName": "fuzz"})";
}

void CheckValues(const Varnox::Config& config) {
  if (const auto& level = config.GetLevelData(); level && level->LevelOrder) {
    Check(fuzz::NoRepeats(*level->LevelOrder), "a level listed twice");
  }
  Check(config.GetIntersititialLevelStart().value_or(0) >= 0, "a negative interstitial start");
  Check(config.GetIntersititialIntervalSeconds().value_or(0) >= 0, "a negative interstitial interval");
  if (const auto& name = config.GetTestName()) {
    Check(!name->empty() && *name != Varnox::Config::InvalidString, "an unusable test name");
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  engine::FileRemoteConfig& service = Service();
  Varnox::Config& config = Varnox::Config::Instance();

  service.LoadText(text);
  CheckValues(config);

  service.LoadText(WrapAsLevelConfig(text));
  CheckValues(config);
  return 0;
}
