// The real game in a window, at the moments a player sees most: the main menu, an aim in
// progress, the staircase payout, level passed, game over and the open settings panel. Each
// check asserts what matters (the state's panel is drawn, its button is where a tap hits it, the
// text is drawn, the scene is not empty) rather than exact pixels. The frames are also saved
// under tests/render/out/ for people to look at.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/scene/game_object.h"
#include "engine/services/trace.h"
#include "engine/time/time.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "game_window.h"
#include "gameplay/player_controller.h"
#include "shared/game_state.h"

namespace {

using rendertest::CountIn;
using rendertest::GameWindow;
using rendertest::Greenish;
using rendertest::Image;
using rendertest::Reddish;
using rendertest::Whiteish;

TEST(GameScreens, MenuAimStaircaseAndLevelPassed) {
  REQUIRE_GPU(gpu);
  GameWindow game(*gpu);
  ASSERT_TRUE(game.loaded);
  ASSERT_EQ(game.State(), GameState::MainMenu);
  Image menu = game.Render("game_main_menu");
  EXPECT_GT(menu.DistinctColours(), 40) << "the level and its carriers are drawn behind the menu";
  const engine::UiRect start = game.ButtonRect("StartButton");
  EXPECT_GT(start.width * start.height, 0.5f * static_cast<float>(menu.width * menu.height)) << "a tap anywhere starts";
  engine::GameObject* hint = game.world.Find("Hint");
  ASSERT_NE(hint, nullptr);
  EXPECT_GT(CountIn(menu, hint->GetComponent<engine::RectTransform>()->ScreenRect(), Whiteish), 300) << "the hint text is drawn";

  // An aim: hold and drag up; the game slows and the arc's dots show.
  game.world.GetSubsystem<engine::UiSystem>()->TapButton("StartButton");
  ASSERT_TRUE(game.StepUntil([&] { return game.State() == GameState::Playing; }, 120));
  game.Step(40);
  auto& input = game.world.GetInput();
  const glm::vec2 from(static_cast<float>(menu.width) * 0.5f, static_cast<float>(menu.height) * 0.3f);
  input.Queue({engine::PointerEvent::Type::Down, from});
  game.Step(1);
  for (int i = 1; i <= 6; ++i) {
    input.Queue({engine::PointerEvent::Type::Move, from + glm::vec2(0.0f, 25.0f * static_cast<float>(i))});
    game.Step(1);
  }
  EXPECT_FLOAT_EQ(game.world.GetTime().TimeScale(), 0.15f);
  Image aim = game.Render("game_aim");
  int dotsShown = 0;
  for (const auto& dot : PlayerController::Instance()->m_LineSpheres) dotsShown += dot && dot->ActiveInHierarchy() ? 1 : 0;
  EXPECT_GE(dotsShown, 10) << "the arc's dots are shown while aiming";
  EXPECT_GT(aim.CountDifferent(menu, 0, 0, aim.width, aim.height * 3 / 4), 2000) << "the menu is gone, the arc is drawn";
  input.Queue({engine::PointerEvent::Type::Up, from + glm::vec2(0.0f, 150.0f)});
  game.Step(1);

  // The built-in player takes it from here, to the staircase payout and the pass.
  game.autoplay = true;
  engine::TraceCapture trace(game.world.Headless().Trace());
  ASSERT_TRUE(game.StepUntil([&] { return !trace.LinesOf("stair").empty(); }, 4000)) << "the climb reaches the first stair";
  game.Step(8);
  Image stairs = game.Render("game_staircase");
  EXPECT_GT(stairs.CountWhere(0, 0, stairs.width, stairs.height, Greenish), 400) << "the bills and flying dollar signs are drawn";
  engine::GameObject* coins = game.world.Find("PlayPanel");
  ASSERT_NE(coins, nullptr);
  EXPECT_TRUE(coins->ActiveInHierarchy()) << "the play panel shows the coin counter during the payout";

  ASSERT_TRUE(game.StepUntil([&] { return game.State() == GameState::LevelPassed; }, 1200));
  game.autoplay = false;
  game.Step(20);
  Image passed = game.Render("game_level_passed");
  const engine::UiRect cont = game.ButtonRect("ContinueButton");
  EXPECT_GT(CountIn(passed, cont, Greenish), 0.4f * cont.width * cont.height) << "the continue button is drawn";
  EXPECT_GT(CountIn(passed, cont, Whiteish), 200) << "with its text";
  engine::GameObject* completed = game.world.Find("Completed");
  ASSERT_NE(completed, nullptr);
  EXPECT_GT(CountIn(passed, completed->GetComponent<engine::RectTransform>()->ScreenRect(), Whiteish), 500);
}

void AimRingFollowsTheDrag(rendertest::Gpu& gpu, const std::string& suffix);

// Left is left on the screen: after a drag to the right the white aim ring is drawn right of the
// rider (she is in the middle of the chase view), after a drag to the left, left of her; at a
// small and a large phone screen (the frames are kept for review).
TEST(GameScreens, TheAimRingIsDrawnOnTheSideTheFingerDragged) {
  REQUIRE_GPU(gpu);
  for (const glm::ivec2 screen : {glm::ivec2(540, 960), glm::ivec2(1080, 1920)}) {
    ASSERT_TRUE(gpu->platform.SetWindowSize(screen.x, screen.y));
    AimRingFollowsTheDrag(*gpu, "_" + std::to_string(screen.x) + "x" + std::to_string(screen.y));
  }
  ASSERT_TRUE(gpu->platform.SetWindowSize(rendertest::kWidth, rendertest::kHeight));
}

void AimRingFollowsTheDrag(rendertest::Gpu& gpu, const std::string& suffix) {
  GameWindow game(gpu);
  ASSERT_TRUE(game.loaded);
  game.world.GetSubsystem<engine::UiSystem>()->TapButton("StartButton");
  ASSERT_TRUE(game.StepUntil([&] { return game.State() == GameState::Playing; }, 120));
  game.Step(30);
  auto& input = game.world.GetInput();
  const glm::ivec2 size = gpu.platform.DrawableSize();
  const glm::vec2 from(static_cast<float>(size.x) * 0.5f, static_cast<float>(size.y) * 0.3f);
  for (const float sideways : {60.0f, -60.0f}) {
    input.Queue({engine::PointerEvent::Type::Down, from});
    game.Step(1);
    for (int i = 1; i <= 6; ++i) {
      input.Queue({engine::PointerEvent::Type::Move, from + glm::vec2(sideways, 90.0f) * (static_cast<float>(i) / 6.0f)});
      game.Step(1);
    }
    game.Step(20);  // the aim view settles (real time)
    const Image img = game.Render((sideways > 0 ? "game_aim_right" : "game_aim_left") + suffix);
    ASSERT_EQ(img.width, size.x);
    // The ring is the only pure white below the HUD.
    const int below = img.height * 4 / 5;
    const int left = img.CountWhere(0, 0, img.width / 2 - 20, below, Whiteish);
    const int right = img.CountWhere(img.width / 2 + 20, 0, img.width, below, Whiteish);
    const int enough = 100 * (size.x / 540) * (size.x / 540);
    if (sideways > 0) {
      EXPECT_GT(right, enough) << suffix << ": the ring is drawn right of her";
      EXPECT_LT(left, right / 10) << suffix << ": and not mirrored to her left";
    } else {
      EXPECT_GT(left, enough) << suffix << ": the ring is drawn left of her";
      EXPECT_LT(right, left / 10) << suffix << ": and not mirrored to her right";
    }
    // Back to the middle before letting go, so no jump is thrown.
    input.Queue({engine::PointerEvent::Type::Move, from});
    game.Step(1);
    input.Queue({engine::PointerEvent::Type::Up, from});
    game.Step(30);
  }
}

TEST(GameScreens, GameOverAndTheSettingsPanel) {
  REQUIRE_GPU(gpu);
  GameWindow game(*gpu);
  ASSERT_TRUE(game.loaded);
  // The settings panel from the menu: it grows in 0.3 s with its two toggles.
  game.world.GetSubsystem<engine::UiSystem>()->TapButton("SettingsButton");
  game.Step(30);
  Image settings = game.Render("game_settings");
  engine::GameObject* box = game.world.Find("Box");
  ASSERT_NE(box, nullptr);
  const engine::UiRect boxRect = box->GetComponent<engine::RectTransform>()->ScreenRect();
  EXPECT_GT(boxRect.width, 0.5f * static_cast<float>(settings.width)) << "the box has grown";
  // On is a green switch with its knob on the right; off (vibration, on a fresh install) a grey
  // one with its knob on the left.
  const engine::UiRect sound = game.ButtonRect("SoundToggle");
  const engine::UiRect vibration = game.ButtonRect("VibrationToggle");
  const auto half = [](engine::UiRect r, bool right) {
    r.width *= 0.5f;
    if (right) r.x += r.width;
    return r;
  };
  const auto expectSwitch = [&](const Image& img, const engine::UiRect& r, bool on, const char* what) {
    const float area = r.width * r.height;
    if (on) {
      EXPECT_GT(CountIn(img, r, Greenish), 0.3f * area) << what << " looks on";
    } else {
      EXPECT_LT(CountIn(img, r, Greenish), 0.02f * area) << what << " looks off";
    }
    const int knobRight = CountIn(img, half(r, true), Whiteish), knobLeft = CountIn(img, half(r, false), Whiteish);
    EXPECT_GT(on ? knobRight : knobLeft, 0.1f * area) << what << ": the knob";
    EXPECT_LT(on ? knobLeft : knobRight, 0.02f * area) << what << ": the other end";
  };
  expectSwitch(settings, sound, true, "sound");
  expectSwitch(settings, vibration, false, "vibration");
  game.world.GetSubsystem<engine::UiSystem>()->TapButton("SoundToggle");
  game.world.GetSubsystem<engine::UiSystem>()->TapButton("VibrationToggle");
  game.Step(2);
  const Image flipped = game.Render("game_settings_flipped");
  expectSwitch(flipped, sound, false, "sound switched off");
  expectSwitch(flipped, vibration, true, "vibration switched on");
  const engine::UiRect close = game.ButtonRect("CloseButton");
  EXPECT_GT(CountIn(settings, close, Reddish), 0.4f * close.width * close.height);
  game.world.GetSubsystem<engine::UiSystem>()->TapButton("CloseButton");
  game.Step(2);

  // Start and never jump: the wallet runs dry, the money runs out, and the game is over.
  game.world.GetSubsystem<engine::UiSystem>()->TapButton("StartButton");
  ASSERT_TRUE(game.StepUntil([&] { return game.State() == GameState::GameOver; }, 2400));
  game.Step(20);
  Image over = game.Render("game_over");
  const engine::UiRect retry = game.ButtonRect("RestartButton");
  EXPECT_GT(CountIn(over, retry, Reddish), 0.4f * retry.width * retry.height) << "the restart button is drawn";
  EXPECT_GT(CountIn(over, retry, Whiteish), 200) << "with its text";
  EXPECT_GT(over.DistinctColours(), 40) << "the fallen rider and the level stay visible";
}

}  // namespace
