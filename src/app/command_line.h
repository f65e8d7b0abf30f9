#pragma once
// The app's command line. Parsing never exits or throws: bad input yields an error text naming
// the flag and the problem.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct CommandLine {
  bool headless = false;
  bool autoplay = false;
  std::string autoplaySkill = "expert";  // --autoplay=NAME: the built-in player's skill preset
  bool hasWindowProbe = false;  // --has-window: exit 0 if a window can be opened
  bool help = false;
  bool debugPanel = false;      // --debug-panel: open the debug options panel at start
  bool checkLevels = false;     // --check-levels: check every level of the catalogue and exit
  std::string dataDir;          // empty: the user's data folder
  std::string assetsDir;        // empty: the assets beside the program (see asset_location.h)
  std::optional<uint64_t> seed;
  std::optional<int> levels;    // stop after this many levels passed
  std::optional<int> deaths;    // stop after this many deaths (game overs)
  std::optional<int> level;     // --level N: play from level N (stored as the current level)
  std::optional<int64_t> frames;
  std::optional<double> seconds;
  std::string recordFile;
  std::string replayFile;
  std::string traceFile;        // "-" for standard output
  std::string screenshotFile;
  std::string remoteConfigFile;
  int width = 540;
  int height = 960;
  std::optional<float> renderScale;  // --render-scale F: the 3D scene's fraction of the window
  std::string program;          // argv[0], set by main (not a flag)
};

// Returns an error text, or an empty string on success.
std::string ParseCommandLine(const std::vector<std::string>& args, CommandLine& out);
const char* CommandLineHelp();
