// libFuzzer target for the command line: the input is split at NUL bytes into arguments for
// ParseCommandLine. Parsing must never crash or throw, must refuse with a text that names the
// flag or the unknown argument, and what it accepts must be within the documented ranges.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "command_line.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using fuzz::Check;
  std::vector<std::string> args(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == '\0') args.emplace_back();
    else args.back().push_back(static_cast<char>(data[i]));
  }
  if (size == 0) args.clear();
  CommandLine cl;
  const std::string error = ParseCommandLine(args, cl);
  if (!error.empty()) {
    bool named = false;
    for (const std::string& a : args)
      named |= error.find(a + ":") != std::string::npos || error.find("\"" + a + "\"") != std::string::npos;
    Check(named, "a refusal names no argument");
    return 0;
  }
  Check(cl.width >= 64 && cl.width <= 8192 && cl.height >= 64 && cl.height <= 8192, "a window size out of range");
  Check(!cl.levels || *cl.levels >= 1, "--levels below 1");
  Check(!cl.frames || *cl.frames >= 1, "--frames below 1");
  Check(!cl.seconds || (std::isfinite(*cl.seconds) && *cl.seconds > 0), "--seconds not a positive number");
  for (const std::string* v : {&cl.dataDir, &cl.assetsDir, &cl.recordFile, &cl.replayFile, &cl.traceFile,
                               &cl.screenshotFile, &cl.remoteConfigFile})
    Check(v->find('\0') == std::string::npos, "a value holds a NUL");
  // Parsing what was accepted again gives the same result.
  CommandLine again;
  Check(ParseCommandLine(args, again).empty(), "the same arguments were refused the second time");
  Check(again.width == cl.width && again.height == cl.height && again.seed == cl.seed && again.levels == cl.levels &&
            again.frames == cl.frames && again.replayFile == cl.replayFile,
        "the same arguments parsed differently");
  return 0;
}
