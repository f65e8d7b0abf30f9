/*
 * Turns the program's argument strings into CommandLine fields in one left-to-right pass, and
 * holds the help text. A flag that takes a value consumes the following argument as well; numbers
 * are converted and range-checked before they reach the optional fields. The first problem ends
 * the pass and comes back as text, with the fields set by earlier arguments left as they are, so
 * the result is only meaningful when the returned text is empty. When a flag is repeated, the
 * later value replaces the earlier one.
 */
#include "command_line.h"

#include <cmath>
#include <limits>

#include "engine/core/from_chars.h"
#include "player_skill.h"

namespace {

// The type of `out` selects the conversion: uint64_t for the seed, int64_t for frames, int for
// counts and sides, double for fractions. Ranges are left to the callers.
template <typename T>
bool ParseNumber(const std::string& s, T& out) {
  return engine::FromCharsWhole(s, out);
}

// Splits at the first lowercase 'x', so "540x960" gives w = 540 and h = 960. Both sides must parse
// before the bounds, which are inclusive, are compared. w and h can already be written when this
// returns false.
bool ParseSize(const std::string& s, int& w, int& h) {
  const auto x = s.find('x');
  if (x == std::string::npos) return false;
  return ParseNumber(s.substr(0, x), w) && ParseNumber(s.substr(x + 1), h) && w >= 64 && h >= 64 && w <= 8192 && h <= 8192;
}

}  // namespace

// The text is written by hand, not derived from the parser, so a new public flag needs a branch in
// ParseCommandLine and an entry here.
const char* CommandLineHelp() {
  return "usage: piggyback [options]\n"
         "  --headless            run without a window (no GL, no audio)\n"
         "  --autoplay[=SKILL]    let the built-in player play (taps, drags and releases like a person);\n"
         "                        SKILL is expert (the default), casual or novice\n"
         "  --level N             play from level N (stores it as the current level)\n"
         "  --levels N            stop after N levels passed\n"
         "  --deaths N            stop after N deaths\n"
         "  --frames N            stop after N frames\n"
         "  --seconds S           stop after S seconds of real (headless: simulated) time\n"
         "  --seed N              seed of the random generator\n"
         "  --data-dir DIR        folder of the saved game (default: the user's data folder)\n"
         "  --assets DIR          folder of the game's assets (default: the assets beside the program)\n"
         "  --remote-config FILE  remote configuration document (default: DIR/remote_config.json)\n"
         "  --record FILE         record the pointer input, the seed and the starting save\n"
         "  --replay FILE         replay a recording on its own seed and save, checking every frame it kept\n"
         "  --trace FILE          write what happens as JSON lines ('-' for standard output)\n"
         "  --screenshot FILE     save a PNG of the last frame\n"
         "  --resolution WxH      window size (default 540x960)\n"
         "  --render-scale F      draw the 3D scene at F (0.25 to 1) of the window's width and height,\n"
         "                        stretched over it; text and the UI stay sharp (default 1)\n"
         "  --debug-panel         open the debug options panel at start (F1 toggles it)\n"
         "  --check-levels        check every level under the assets folder, print each problem, exit 1 if any\n";
}

std::string ParseCommandLine(const std::vector<std::string>& args, CommandLine& out) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Moves the loop's own index: for {"--levels", "3"} it steps i from 0 to 1, and the loop then
    // goes on after the "3". `a` was bound before the step and still names the flag. The value is
    // taken as it stands, even if it looks like a flag.
    auto value = [&](std::string& v) -> std::string {
      if (i + 1 >= args.size()) return a + ": missing value";
      v = args[++i];
      // An empty string in a path field means "not given" (FrameDriver::Open tests recordFile that
      // way), so an empty value is refused rather than silently ignored.
      if (v.empty()) return a + ": empty value";
      return "";
    };
    std::string v, err;
    if (a == "--headless") {
      out.headless = true;
    } else if (a == "--autoplay") {
      out.autoplay = true;
    } else if (a.rfind("--autoplay=", 0) == 0) {
      const std::string name = a.substr(std::string_view("--autoplay=").size());
      // Refusing unknown names here keeps a mistyped skill from reaching FrameDriver, whose
      // constructor would fall back to the expert. "--autoplay=" with nothing after it is refused
      // too.
      if (!PlayerSkill::Preset(name)) return "--autoplay: unknown skill \"" + name + "\" (known: " + PlayerSkill::PresetNames() + ")";
      out.autoplay = true;
      out.autoplaySkill = name;
    } else if (a == "--has-window") {
      out.hasWindowProbe = true;
    } else if (a == "--debug-panel") {
      out.debugPanel = true;
    } else if (a == "--check-levels") {
      out.checkLevels = true;
    } else if (a == "--help" || a == "-h") {
      // Parsing goes on after this flag, so a bad argument later in the list still returns an
      // error, which main reports before it looks at help.
      out.help = true;
    } else if (a == "--data-dir") {
      if (!(err = value(out.dataDir)).empty()) return err;
    } else if (a == "--assets") {
      if (!(err = value(out.assetsDir)).empty()) return err;
    } else if (a == "--record") {
      if (!(err = value(out.recordFile)).empty()) return err;
    } else if (a == "--replay") {
      if (!(err = value(out.replayFile)).empty()) return err;
    } else if (a == "--trace") {
      if (!(err = value(out.traceFile)).empty()) return err;
    } else if (a == "--screenshot") {
      if (!(err = value(out.screenshotFile)).empty()) return err;
    } else if (a == "--remote-config") {
      if (!(err = value(out.remoteConfigFile)).empty()) return err;
    } else if (a == "--seed") {
      if (!(err = value(v)).empty()) return err;
      uint64_t s = 0;
      // The optional is set only after a successful parse, which keeps an explicit seed of 0
      // distinct from no seed.
      if (!ParseNumber(v, s)) return "--seed: \"" + v + "\" is not a non-negative integer";
      out.seed = s;
    } else if (a == "--levels" || a == "--deaths" || a == "--level") {
      if (!(err = value(v)).empty()) return err;
      int n = 0;
      // Zero is refused because ShouldStop compares with >=, so a limit of 0 levels or deaths
      // would be met before anything happened.
      if (!ParseNumber(v, n) || n < 1) return a + ": \"" + v + "\" is not a positive integer";
      (a == "--levels" ? out.levels : a == "--deaths" ? out.deaths : out.level) = n;
    } else if (a == "--frames") {
      if (!(err = value(v)).empty()) return err;
      int64_t n = 0;
      if (!ParseNumber(v, n) || n < 1) return "--frames: \"" + v + "\" is not a positive integer";
      out.frames = n;
    } else if (a == "--seconds") {
      if (!(err = value(v)).empty()) return err;
      double s = 0;
      // An infinite limit would never be reached, and a NaN would slip past s <= 0 because
      // comparisons with NaN are false.
      if (!ParseNumber(v, s) || !std::isfinite(s) || s <= 0) return "--seconds: \"" + v + "\" is not a positive number";
      out.seconds = s;
    } else if (a == "--resolution") {
      if (!(err = value(v)).empty()) return err;
      if (!ParseSize(v, out.width, out.height)) return "--resolution: \"" + v + "\" is not WxH with sides from 64 to 8192";
    } else if (a == "--render-scale") {
      if (!(err = value(v)).empty()) return err;
      double f = 0;
      // Written as a negated range so that NaN, which fails both comparisons, is refused as well.
      if (!ParseNumber(v, f) || !(f >= 0.25 && f <= 1.0)) return "--render-scale: \"" + v + "\" is not a number from 0.25 to 1";
      out.renderScale = static_cast<float>(f);
    } else {
      return "unknown option \"" + a + "\" (see --help)";
    }
  }
  return "";
}
