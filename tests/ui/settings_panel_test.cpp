// The settings pop-up in the real game scene: modal while open. Its privacy button: the address in
// the app settings is opened only when it is a web address or a page among the game's own
// assets; anything else is refused with a message naming the settings file and the key.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/serial/resource_store.h"
#include "engine/services/app_settings.h"
#include "engine/services/temp_dir.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "game/game_manager.h"
#include "gameplay/game_rig.h"
#include "test_world.h"
#include "ui/gui_manager.h"
#include "ui/settings_panel.h"
#include "test_paths.h"

namespace {

using gameplay::GameRig;

void TapAt(GameRig& rig, glm::vec2 pixel) {
  rig.Press(pixel);
  rig.Step();
  rig.Release();
  rig.Step();
}

TEST(SettingsPanelTest, WhileOpenTapsOutsideItsBoxReachNothingBehindIt) {
  GameRig rig;
  rig.UseFixtureLevels({"QuickLevel"});
  ASSERT_TRUE(rig.Launch());
  ASSERT_TRUE(rig.Tap("SettingsButton"));
  rig.Step(30);  // the box has grown
  SettingsPanel& panel = *GuiManager::Instance()->SettingsPanel;
  ASSERT_TRUE(panel.Object().ActiveInHierarchy());
  const engine::UiRect box = engine::UiSystem::ScreenRectOf(*panel.SettingsContainer);
  ASSERT_GT(box.width, 100.0f);

  // Below, above and beside the box: the main menu's start area is under each of them.
  const glm::vec2 outside[] = {{box.x + box.width * 0.5f, box.y * 0.5f},
                               {box.x + box.width * 0.5f, box.y + box.height + 40.0f},
                               {box.x * 0.5f, box.y + box.height * 0.5f}};
  for (const glm::vec2 p : outside) {
    SCOPED_TRACE(testing::Message() << "tap at " << p.x << ", " << p.y);
    ASSERT_FALSE(box.Contains(p));
    TapAt(rig, p);
    EXPECT_EQ(rig.State(), GameState::MainMenu) << "the level started under the settings";
    EXPECT_TRUE(panel.Object().ActiveInHierarchy());
  }

  // Closed, the same taps start the level as before.
  ASSERT_TRUE(rig.Tap("CloseButton"));
  EXPECT_FALSE(panel.Object().ActiveInHierarchy());
  TapAt(rig, outside[0]);
  EXPECT_EQ(rig.State(), GameState::Playing);
  EXPECT_TRUE(rig.Log().Errors().empty()) << rig.Log().Errors().front();
}

TEST(SettingsPanelTest, AStateWithoutTheGearClosesIt) {
  GameRig rig;
  rig.UseFixtureLevels({"QuickLevel"});
  ASSERT_TRUE(rig.Launch());
  ASSERT_TRUE(rig.Tap("SettingsButton"));
  SettingsPanel& panel = *GuiManager::Instance()->SettingsPanel;
  ASSERT_TRUE(panel.Object().ActiveInHierarchy());
  // The debug panel can start play while the pop-up is open; play has no gear to close it.
  rig.Manager().ProgressGame();
  rig.Step();
  EXPECT_EQ(rig.State(), GameState::Playing);
  EXPECT_FALSE(panel.Object().ActiveInHierarchy());
}

struct PrivacyRig {
  testutil::TempDir dir;
  testutil::TestWorld world;
  engine::RecordingAppSettingsService* app = &world.Headless().AppSettings();
  SettingsPanel* panel = nullptr;

  PrivacyRig() {
    std::filesystem::create_directories(dir.Path() / "assets" / "settings");
    std::filesystem::create_directories(dir.Path() / "assets" / "legal");
    testutil::WriteBytes(dir.Path() / "assets" / "legal" / "privacy.html", "<html></html>");
    testutil::WriteBytes(dir.Path() / "outside.html", "<html></html>");
    world.Resources().SetRoot(dir.Path() / "assets");
    panel = world.CreateObject("Settings")->AddComponent<SettingsPanel>();
  }

  void SetAddress(const std::string& address) {
    testutil::WriteBytes(dir.Path() / "assets" / "settings" / "app.json", "{\"privacyPolicyUrl\": \"" + address + "\"}");
  }
};

TEST(SettingsPanelTest, PrivacyOpensAWebAddressOrAShippedPageAndNothingElse) {
  PrivacyRig rig;
  const std::string page = engine::FileAddress(std::filesystem::weakly_canonical(rig.dir.Path() / "assets" / "legal" / "privacy.html"));
  struct Row {
    std::string address;
    std::string opened;  // empty: refused
  };
  const Row rows[] = {
      {"https://example.com/privacy", "https://example.com/privacy"},
      {"legal/privacy.html", page},
      {"legal/missing.html", ""},
      {"../outside.html", ""},
      {(rig.dir.Path() / "outside.html").string(), ""},
      {"legal", ""},
      {"javascript:alert(1)", ""},
      {"file:///etc/passwd", ""},
      {"", ""},
  };
  for (const Row& row : rows) {
    rig.app->openedUrls.clear();
    rig.SetAddress(row.address);
    engine::LogCapture log;
    rig.panel->PrivacyUrl();
    if (row.opened.empty()) {
      EXPECT_TRUE(rig.app->openedUrls.empty()) << row.address;
      ASSERT_EQ(log.Errors().size(), 1u) << row.address;
      // Refused by the panel (it names the file and the key) or by the opener (it names the address).
      const std::string line = log.Errors()[0];
      EXPECT_TRUE(line.find("/privacyPolicyUrl") != std::string::npos || line.find(row.address) != std::string::npos) << line;
    } else {
      EXPECT_EQ(rig.app->openedUrls, std::vector<std::string>{row.opened}) << row.address;
      EXPECT_TRUE(log.Errors().empty()) << row.address;
    }
  }
}

TEST(SettingsPanelTest, TheShippedSettingOpensThePrivacyPageTheGameShips) {
  testutil::TestWorld world;
  world.Resources().SetRoot(testutil::AssetsDir());
  world.CreateObject("Settings")->AddComponent<SettingsPanel>()->PrivacyUrl();
  const auto& opened = world.Headless().AppSettings().openedUrls;
  ASSERT_EQ(opened.size(), 1u);
  const std::string& url = opened[0];
  EXPECT_EQ(url.rfind("file://", 0), 0u) << url;
  EXPECT_NE(url.find("/legal/privacy.html"), std::string::npos) << url;
}

}  // namespace
