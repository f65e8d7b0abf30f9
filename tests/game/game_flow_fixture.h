#pragma once
// A headless game-flow fixture: the headless game (headless_game.h) over an asset folder of
// generated or fixture levels, with its recording backends at hand.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/world.h"
#include "engine/serial/object_template.h"
#include "engine/serial/resource_store.h"
#include "engine/services/remote_config.h"
#include "engine/services/temp_dir.h"
#include "game/game_manager.h"
#include "game/level.h"
#include "headless_game.h"
#include "shared/registry.h"

namespace gameflow {

constexpr float kFrame = 1.0f / 60.0f;

// A level template whose root is named after its number ("Level007"), with a start point.
inline std::string LevelTemplateJson(int number) {
  char name[32];
  std::snprintf(name, sizeof name, "Level%03d", number);
  return std::string(R"({"name": ")") + name +
         R"(", "components": [{"type": "Level", "fields": {"StartPoint": "Start"}}],
             "children": [{"name": "Start", "position": [0, 0, )" +
         std::to_string(number) + "]}]}";
}

// Writes <root>/LevelInfo.json with `levelCount` and <root>/Levels/Level001..NNN for 1..`written`
// (written defaults to levelCount; fewer leaves templates missing).
inline void WriteLevels(const std::filesystem::path& root, int levelCount, int written = -1) {
  std::filesystem::create_directories(root / "Levels");
  testutil::WriteBytes(root / "LevelInfo.json", "{\"LevelCount\": " + std::to_string(levelCount) + "}");
  if (written < 0) written = levelCount;
  for (int i = 1; i <= written; ++i) {
    char file[32];
    std::snprintf(file, sizeof file, "Level%03d.json", i);
    testutil::WriteBytes(root / "Levels" / file, LevelTemplateJson(i));
  }
}

class GameFlowTest : public ::testing::Test {
 protected:
  GameFlowTest() { Refresh(); }

  void TearDown() override {
    GameManager::PlayerResetHook = nullptr;
    GameManager::SetScreenSizeHandler(nullptr);
  }

  // A fresh World over `assets` (the previous one, if any, is torn down first: a relaunch).
  engine::World& Launch(const std::filesystem::path& assets) {
    game.Launch(assets);
    Refresh();
    world = &game.World();
    return *world;
  }
  // Puts `remote` in the current table (it notifies the table's readers when it loads).
  void UseRemoteConfig(engine::RemoteConfig& remote) {
    engine::Services& table = game.Services().Table();
    remote.NotifyTo(table.remoteConfigLoaded);
    table.remoteConfig = &remote;
  }

  // The app quits: the World goes, the services stay.
  void CloseWorld() {
    game.CloseWorld();
    world = nullptr;
  }

  // Builds the manager the way a scene does, fields set before its creation hook runs.
  GameManager* CreateManager(const std::string& fields = R"({"LevelInfo": "LevelInfo"})") {
    const std::string text =
        R"({"name": "GameManager", "components": [{"type": "GameManager", "fields": )" + fields + "}]}";
    std::string error;
    auto tpl = engine::ObjectTemplate::Parse(text, "game_manager_test", world->Types(), &world->Resources(), error);
    EXPECT_TRUE(tpl) << error;
    if (!tpl) return nullptr;
    engine::GameObject* obj = tpl->Instantiate(*world);
    return obj ? obj->GetComponent<GameManager>() : nullptr;
  }

  void Frames(int n = 1) {
    for (int i = 0; i < n; ++i) world->Step(kFrame);
  }

  void Seconds(float s) { Frames(static_cast<int>(s / kFrame + 0.5f)); }

  // The template index of the live level (its root is named LevelNNN), or -1.
  [[nodiscard]] static int LiveTemplateIndex(const GameManager& gm) {
    const Level* level = gm.CurrentLevel.Get();
    if (!level) return -1;
    return std::stoi(level->Object().Name().substr(5)) - 1;
  }

  // Loads level `number` the way a passed level does and returns the template index it played.
  int Play(GameManager& gm, int number) {
    gm.GoTo(number, -1);
    Frames();
    return LiveTemplateIndex(gm);
  }

  [[nodiscard]] std::vector<std::string> SocialNames() const { return game.SocialNames(); }
  [[nodiscard]] std::vector<engine::AnalyticsCall> AnalyticsCalls() const { return game.AnalyticsCalls(); }

  testutil::TempDir dir;
  testutil::HeadlessGame game{1234};
  engine::PrefsStore& prefs = game.Prefs();
  engine::World* world = nullptr;
  // The current services' recording backends (new ones after a relaunch).
  engine::RecordingAnalyticsService* analytics = nullptr;
  engine::RecordingSocialService* social = nullptr;
  engine::RecordingAppSettingsService* appSettings = nullptr;
  engine::RecordingHapticsService* haptics = nullptr;

 private:
  void Refresh() {
    analytics = &game.Services().Analytics();
    social = &game.Services().Social();
    appSettings = &game.Services().AppSettings();
    haptics = &game.Services().Haptics();
  }
};

}  // namespace gameflow
