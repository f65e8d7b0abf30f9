#pragma once
// The data asset that describes the level catalogue, a JSON file in the assets:
//   {"LevelCount": 5, "LastUpdated": 1700000000}
// LevelCount is the number of numbered level templates (Levels/Level001 ... LevelNNN), at least 1;
// the authoring tool maintains it. LastUpdated is the tool's stamp; the game does not read it.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/serial/field_meta.h"

namespace engine {
class ResourceStore;
}

struct LevelInfo {
  int LevelCount = 0;
  uint64_t LastUpdated = 0;

  // Reads the asset at `path` ("LevelInfo" -> <assets>/LevelInfo.json). A missing or unreadable
  // file, bad JSON or a LevelCount that is absent, not an integer or below 1 logs one error naming
  // the file, the member and the problem, and gives none.
  [[nodiscard]] static std::optional<LevelInfo> Load(const engine::ResourceStore& store, const std::string& path);
  // The same rules for text already read; `file` names the source in the error.
  [[nodiscard]] static std::optional<LevelInfo> Parse(std::string_view text, const std::string& file);

  // The asset's members as tools show them, in file order; LevelCount is ReadOnlyAttribute.
  struct Field {
    std::string_view name;
    engine::FieldMeta meta;
  };
  [[nodiscard]] static std::span<const Field> Fields();
};
