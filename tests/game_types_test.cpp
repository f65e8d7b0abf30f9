// The registration lists: they register cleanly into a fresh registry, and every component type
// that a shipped scene, template or level names is among them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/serial/type_registry.h"
#include "game/game_types.h"
#include "test_paths.h"

namespace {

// Adds "file: type" for every component type a JSON asset names: components' "type" and
// overrides' "component".
void CollectTypeNames(const nlohmann::json& j, const std::string& file, std::set<std::string>& out) {
  if (j.is_object()) {
    auto named = [&](const char* listKey, const char* typeKey) {
      const auto list = j.find(listKey);
      if (list == j.end() || !list->is_array()) return;
      for (const auto& item : *list)
        if (item.is_object() && item.contains(typeKey) && item[typeKey].is_string())
          out.insert(file + ": " + item[typeKey].get<std::string>());
    };
    named("components", "type");
    named("overrides", "component");
    for (const auto& [key, value] : j.items()) CollectTypeNames(value, file, out);
  } else if (j.is_array()) {
    for (const auto& value : j) CollectTypeNames(value, file, out);
  }
}

TEST(GameTypes, TheListsRegisterEveryTypeOnceWithoutAnError) {
  engine::TypeRegistry types;
  engine::LogCapture cap;
  EXPECT_TRUE(RegisterAllTypes(types));
  EXPECT_TRUE(cap.Errors().empty()) << cap.Errors().front();
  EXPECT_NE(types.Find("MeshRenderer"), nullptr);
  EXPECT_NE(types.Find("PlayerController"), nullptr);
}

TEST(GameTypes, EveryTypeNamedInTheShippedAssetsResolves) {
  engine::TypeRegistry types;
  ASSERT_TRUE(RegisterAllTypes(types));
  const std::filesystem::path root = testutil::AssetsDir();
  std::set<std::string> named;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
    std::ifstream in(entry.path());
    const nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    const std::string file = std::filesystem::relative(entry.path(), root).string();
    ASSERT_FALSE(doc.is_discarded()) << file << " is not valid JSON";
    CollectTypeNames(doc, file, named);
  }
  // The walk reached the scenes, the templates and the levels (and their overrides).
  ASSERT_TRUE(named.count("scenes/Game.json: GameManager"));
  ASSERT_TRUE(named.count("templates/CarrierNPC.json: NPCController"));
  ASSERT_TRUE(named.count("Levels/Level005.json: NPCManager"));
  for (const std::string& use : named) {
    const std::string type = use.substr(use.rfind(": ") + 2);
    EXPECT_NE(types.Find(type), nullptr) << use << " is not registered";
  }
}

}  // namespace
