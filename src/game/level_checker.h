#pragma once
// The level checker behind `piggyback --check-levels`: loads every level of the catalogue through
// the game's own loader, builds it in a world of its own and checks what a level must hold to be
// played: a Level component on its root, a start point, a finish line, the stairs' start beyond
// a throw's reach from it, the nine stairs of the staircase, wallets above 0, the kill volume below the floor (clear of the carriers' feet),
// every carrier within the reach of a throw from one before him (level_reach.h), the finish
// within reach of a ride, and no collectible or pit where no carrier ever comes.
//
// Each problem names the file, the JSON path of the object or field in it, and what is wrong:
//   /assets/Levels/Level004.json: /children/17: Carrier12 (x 2, z 33.3, 3 m/s): ...
#include <filesystem>
#include <string>
#include <vector>

namespace engine {
class ResourceStore;
struct Services;
}

struct LevelProblem {
  std::string file;
  std::string path;  // JSON pointer into the file; "/" for the whole file
  std::string what;
  [[nodiscard]] std::string Text() const { return file + ": " + path + ": " + what; }
};

// The staircase's stair count, and how far below the floor's top a kill volume must stay.
inline constexpr int kLevelStairCount = 9;
inline constexpr float kKillVolumeClearance = 0.2f;

// Every level of the catalogue (LevelInfo) under the asset folder `root`, in order. Each level is
// built in a World of its own over `services`, whose types must hold every component type.
[[nodiscard]] std::vector<LevelProblem> CheckLevels(engine::Services& services, const std::filesystem::path& root,
                                                    int* levelsChecked = nullptr);
// One level template of `store`, by its asset path ("Levels/Level004").
[[nodiscard]] std::vector<LevelProblem> CheckLevel(engine::Services& services, engine::ResourceStore& store,
                                                   const std::string& path);
// The command: prints every problem and a summary to standard output; 0 when there is none.
int RunLevelCheck(engine::Services& services, const std::filesystem::path& assetsRoot);
