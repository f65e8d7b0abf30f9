// libFuzzer target for the preferences file. Each input is used twice: as the whole file (so the
// checksum layer sees every kind of damage) and as a JSON body with a correct checksum line (so
// the JSON reader and the shape and range checks behind the checksum get exercised too).
// Loading must never crash, must log at most one error, must agree with DecodePrefsFile, and
// load -> change -> save -> load must give back exactly what memory held.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/log.h"
#include "engine/services/prefs_format.h"
#include "engine/services/prefs_store.h"
#include "fuzz_check.h"

namespace {

namespace fs = std::filesystem;

fs::path g_Dir;

void RemoveFuzzDir() {
  std::error_code ec;
  fs::remove_all(g_Dir, ec);
}

// One folder per process, in memory when /dev/shm exists (every save fsyncs twice).
const fs::path& FuzzDir() {
  if (g_Dir.empty()) {
    const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    g_Dir = base / ("pp_prefs_fuzz_" + std::to_string(::getpid()));
    fs::create_directories(g_Dir);
    std::atexit(RemoveFuzzDir);
  }
  return g_Dir;
}

using fuzz::Check;

void RoundTrip(const std::string& fileBytes) {
  const fs::path file = FuzzDir() / "prefs.json";
  for (const char* suffix : {"", ".bak", ".bak.lnk", ".bak.tmp", ".tmp", ".corrupt"}) {
    std::error_code ec;
    fs::remove(file.string() + suffix, ec);
  }
  {
    std::ofstream out(file, std::ios::binary);
    out.write(fileBytes.data(), static_cast<std::streamsize>(fileBytes.size()));
  }

  engine::LogCapture cap;
  engine::PrefsStore first(file);
  Check(cap.Errors().size() <= 1, "a load logged more than one error");
  const engine::PrefsDecodeResult decoded = engine::DecodePrefsFile(fileBytes);
  Check(decoded.ok == (first.Origin() == engine::PrefsOrigin::File), "the store and the decoder disagree");
  Check(decoded.ok || !decoded.problem.empty(), "a refused file has no problem text");
  if (decoded.ok) {
    Check(first.Values() == decoded.values, "the store holds other values than the file");
    const auto again = engine::DecodePrefsFile(engine::EncodePrefsFile(decoded.values));
    Check(again.ok && again.values == decoded.values, "encode then decode changed the values");
  }

  engine::PrefsMap expected = first.Values();
  first.SetInt("fuzz.extra", 7);  // forces a write even when the load was clean
  expected.insert_or_assign("fuzz.extra", 7);
  if (engine::EncodePrefsFile(expected).size() > engine::PrefsStore::kMaxFileBytes) return;
  Check(first.Save(), "saving loaded contents failed");
  cap.Clear();
  const engine::PrefsStore second(file);
  Check(cap.Errors().empty(), "a freshly saved file logged an error on load");
  Check(second.Origin() == engine::PrefsOrigin::File, "a freshly saved file was not loaded");
  Check(second.Values() == expected, "load, save, load changed the contents");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  RoundTrip(bytes);
  RoundTrip(engine::SealPrefsBody(bytes));
  return 0;
}
