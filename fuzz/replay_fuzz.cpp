// libFuzzer target for the --replay reader: InputReplay::Parse on raw bytes. Reading must never
// crash, must log exactly one error when it refuses and none when it accepts, and what it accepts
// must be replayable: events in frame order at positions a float holds, a header within its
// ranges, and a recording written back from it reads back the same.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/core/log.h"
#include "fuzz_check.h"
#include "input_record.h"

namespace {

namespace fs = std::filesystem;
using fuzz::Check;

fs::path g_File;

void RemoveFuzzFile() {
  std::error_code ec;
  fs::remove(g_File, ec);
}

const fs::path& FuzzFile() {
  if (g_File.empty()) {
    const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    g_File = base / ("pp_replay_fuzz_" + std::to_string(::getpid()) + ".jsonl");
    std::atexit(RemoveFuzzFile);
  }
  return g_File;
}

bool SameEvent(const InputReplay::Timed& a, const InputReplay::Timed& b) {
  return a.frame == b.frame && a.event.type == b.event.type && a.event.position == b.event.position;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  engine::LogCapture cap;
  InputReplay replay;
  const bool ok = replay.Parse(text, "fuzz.jsonl");
  Check(cap.Errors().size() == (ok ? 0u : 1u), "a refusal logs one error, an acceptance none");
  if (!ok) {
    Check(replay.Finished(), "a refused recording still feeds something");
    return 0;
  }
  const RecordingHeader& header = replay.Header();
  Check(header.hashEvery >= 1 && header.hashEvery <= RecordingHeader::kMaxHashEvery, "hashEvery out of range");
  Check(header.levels.size() == 16, "the catalogue hash is not 16 digits");
  uint64_t last = 0;
  for (const auto& e : replay.Events()) {
    Check(e.frame >= last, "events go backwards");
    Check(std::isfinite(e.event.position.x) && std::isfinite(e.event.position.y), "a position no float holds");
    last = e.frame;
  }

  // Written back (its events; the hash lines written with them are not compared), it reads back
  // the same.
  RecordingHeader again = header;
  {
    InputRecorder recorder;
    Check(recorder.Open(FuzzFile().string(), again), "the recording could not be written");
    const auto& events = replay.Events();
    for (size_t i = 0; i < events.size();) {
      std::vector<engine::PointerEvent> frame;
      const uint64_t at = events[i].frame;
      for (; i < events.size() && events[i].frame == at; ++i) frame.push_back(events[i].event);
      recorder.Write(at, frame, 0);
    }
  }
  InputReplay reread;
  Check(reread.Load(FuzzFile().string()), "a recording written back was refused");
  Check(reread.Header().seed == header.seed && reread.Header().levels == header.levels &&
            reread.Header().fixedStep == header.fixedStep && reread.Header().hashEvery == header.hashEvery &&
            reread.Header().save == header.save,
        "the header changed on the way back");
  Check(reread.Events().size() == replay.Events().size(), "events were lost on the way back");
  for (size_t i = 0; i < replay.Events().size(); ++i)
    Check(SameEvent(reread.Events()[i], replay.Events()[i]), "an event changed on the way back");
  return 0;
}
