// The SDL platform: mouse and touch into one pointer (y up, synthetic duplicates dropped), the
// event pump with its app events, window sizes, frame pacing, the resolution flag and the web
// addresses it will open.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <chrono>
#include <thread>

#include "engine/core/log.h"
#include "engine/platform/sdl/frame_pacer.h"
#include "engine/platform/sdl/sdl_pointer.h"
#include "render_fixture.h"

namespace {

using engine::PointerEvent;
using Type = engine::PointerEvent::Type;

// Motion and button events are different members of the SDL_Event union, so the coordinates must
// go into the one that matches the type. Passing SDL_TOUCH_MOUSEID as `which` marks the event as
// one SDL made from a touch.
SDL_Event Mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
  SDL_Event e{};
  e.type = type;
  if (type == SDL_MOUSEMOTION) {
    e.motion.x = x, e.motion.y = y, e.motion.which = which;
  } else {
    e.button.x = x, e.button.y = y, e.button.button = button, e.button.which = which;
  }
  return e;
}

// SDL gives finger positions as fractions of the window with y down, unlike the mouse's window
// units. The default touch id stands for a real touch device; SDL_MOUSE_TOUCHID marks a touch made
// from the mouse.
SDL_Event Finger(Uint32 type, float x, float y, SDL_FingerID id, SDL_TouchID touch = 1) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.x = x, e.tfinger.y = y, e.tfinger.fingerId = id, e.tfinger.touchId = touch;
  return e;
}

TEST(SdlPointer, MouseAndFingersBecomeOnePointerWithYUp) {
  // Mouse positions are taken at the centre of their window unit and scaled by 2: x 10 gives 10.5
  // * 2 = 21, and y 20 gives 1920 - 20.5 * 2 = 1879. Fingers scale directly: (0.25, 0.75) gives
  // 0.25 * 1080 = 270 and 0.25 * 1920 = 480.
  const engine::ViewGeometry view{{540, 960}, {1080, 1920}};  // a 2x high-density screen
  struct Step {
    SDL_Event event;
    bool produces;
    Type type;
    glm::vec2 pos;
  };
  // The rows are one continuous sequence through a single pointer, so each depends on who holds it
  // after the rows before; moving or removing one changes what later rows should give. Where
  // `produces` is false, the type and position are only placeholders.
  const Step steps[] = {
      {Mouse(SDL_MOUSEMOTION, 10, 20), true, Type::Move, {21.0f, 1879.0f}},
      {Mouse(SDL_MOUSEBUTTONDOWN, 10, 20), true, Type::Down, {21.0f, 1879.0f}},
      {Mouse(SDL_MOUSEBUTTONDOWN, 10, 20, SDL_BUTTON_RIGHT), false, Type::Move, {}},     // other buttons
      {Mouse(SDL_MOUSEBUTTONDOWN, 10, 20), false, Type::Move, {}},                        // already down
      {Finger(SDL_FINGERDOWN, 0.5f, 0.5f, 7), false, Type::Move, {}},                     // the mouse holds it
      {Mouse(SDL_MOUSEBUTTONUP, 539, 959), true, Type::Up, {1079.0f, 1.0f}},
      {Finger(SDL_FINGERUP, 0.5f, 0.5f, 7), false, Type::Move, {}},
      {Finger(SDL_FINGERDOWN, 0.25f, 0.75f, 3), true, Type::Down, {270.0f, 480.0f}},
      {Mouse(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID), false, Type::Move, {}},  // SDL's copy of the touch
      {Mouse(SDL_MOUSEMOTION, 5, 5), false, Type::Move, {}},                             // the finger holds it
      {Finger(SDL_FINGERDOWN, 0.9f, 0.9f, 4), false, Type::Move, {}},                     // a second finger
      {Finger(SDL_FINGERMOTION, 0.9f, 0.1f, 4), false, Type::Move, {}},
      {Finger(SDL_FINGERMOTION, 0.5f, 0.0f, 3), true, Type::Move, {540.0f, 1920.0f}},
      {Finger(SDL_FINGERMOTION, 2.0f, -1.0f, 3), true, Type::Move, {1080.0f, 1920.0f}},  // clamped to the screen
      {Finger(SDL_FINGERUP, 0.9f, 0.9f, 4), false, Type::Move, {}},
      {Finger(SDL_FINGERUP, 0.5f, 1.0f, 3), true, Type::Up, {540.0f, 0.0f}},
      {Finger(SDL_FINGERDOWN, 0.5f, 0.5f, 9, SDL_MOUSE_TOUCHID), false, Type::Move, {}},  // SDL's copy of the mouse
  };
  engine::SdlPointer pointer;
  int i = 0;
  for (const Step& s : steps) {
    PointerEvent out;
    const bool produced = pointer.Translate(s.event, view, out);
    EXPECT_EQ(produced, s.produces) << "step " << i;
    if (produced && s.produces) {
      EXPECT_EQ(out.type, s.type) << "step " << i;
      EXPECT_NEAR(out.position.x, s.pos.x, 1e-3f) << "step " << i;
      EXPECT_NEAR(out.position.y, s.pos.y, 1e-3f) << "step " << i;
    }
    ++i;
  }
  // Whichever source pressed has also lifted, so the sequence must end with nothing held.
  EXPECT_FALSE(pointer.Down());
}

TEST(SdlPointer, LosingFocusLiftsAHeldPointerOnce) {
  engine::SdlPointer pointer;
  PointerEvent out;
  // With nothing held there is no lift to report.
  EXPECT_FALSE(pointer.Release(out));
  ASSERT_TRUE(pointer.Translate(Finger(SDL_FINGERDOWN, 0.5f, 0.5f, 1), {}, out));
  EXPECT_EQ(pointer.FingersDown(), 1);
  ASSERT_TRUE(pointer.Release(out));
  EXPECT_EQ(out.type, Type::Up);
  // The lift is reported at the last known position. The expected centre (270, 480) also fixes the
  // default geometry at 540 x 960 drawable pixels.
  EXPECT_EQ(out.position, glm::vec2(270.0f, 480.0f));
  EXPECT_FALSE(pointer.Release(out));
  EXPECT_EQ(pointer.FingersDown(), 0);
  // The finger's own lift afterwards is ignored.
  EXPECT_FALSE(pointer.Translate(Finger(SDL_FINGERUP, 0.5f, 0.5f, 1), {}, out));
}

TEST(SdlPointer, TouchesCanBeKeptFromThePointer) {
  engine::SdlPointer pointer;
  pointer.touchesAsPointer = false;
  PointerEvent out;
  EXPECT_FALSE(pointer.Translate(Finger(SDL_FINGERDOWN, 0.5f, 0.5f, 1), {}, out));
  // The ignored finger is still down, yet the mouse can press: a touch kept from the pointer does
  // not claim it.
  EXPECT_TRUE(pointer.Translate(Mouse(SDL_MOUSEBUTTONDOWN, 1, 1), {}, out));
}

// SDL_PushEvent returns 1 when the event is queued, 0 when a filter drops it and a negative number
// on error. A failed ASSERT here leaves only this helper, not the calling test.
void Push(SDL_Event e) {
  e.common.timestamp = SDL_GetTicks();
  ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

TEST(SdlPlatform, PumpTurnsEventsIntoInputAndAppSignals) {
  REQUIRE_GPU(gpu);
  engine::InputState input;
  gpu->platform.PumpEvents(input);  // drain what the window system queued
  // Moves past whatever the drain collected, so the checks below see only the events pushed here.
  input.BeginFrame();

  Push(Mouse(SDL_MOUSEBUTTONDOWN, 100, 200));
  engine::PumpResult r = gpu->platform.PumpEvents(input);
  input.BeginFrame();
  EXPECT_TRUE(input.Pressed());
  EXPECT_NEAR(input.Position().x, 100.5f, 1e-3f);
  // The window is at density 1 here, so only the half-unit centring and the y flip apply: 960 -
  // 200.5 = 759.5.
  EXPECT_NEAR(input.Position().y, 960.0f - 200.5f, 1e-3f);
  EXPECT_EQ(input.screen.width, rendertest::kWidth);
  EXPECT_EQ(input.screen.height, rendertest::kHeight);
  EXPECT_GT(input.screen.dpi, 0.0f);
  EXPECT_FALSE(r.quit || r.enteredBackground || r.debugToggle);

  // Focus lost while held: the press is lifted and the app told to save.
  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  focus.window.windowID = SDL_GetWindowID(gpu->platform.Window());
  Push(focus);
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_F1;
  Push(key);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  Push(quit);
  // One pump handles all three events, and its result must carry every signal together; a later
  // event may not wipe out an earlier flag.
  r = gpu->platform.PumpEvents(input);
  input.BeginFrame();
  EXPECT_TRUE(input.Released());
  EXPECT_TRUE(r.enteredBackground);
  EXPECT_TRUE(r.debugToggle);
  EXPECT_TRUE(r.quit);

  // Three fingers down toggle the debug panel too.
  for (SDL_FingerID id = 1; id <= 3; ++id) Push(Finger(SDL_FINGERDOWN, 0.2f * static_cast<float>(id), 0.5f, id));
  r = gpu->platform.PumpEvents(input);
  EXPECT_TRUE(r.debugToggle);
  // The fingers are lifted again because the platform is shared, and fingers left down would count
  // towards a later gesture.
  for (SDL_FingerID id = 1; id <= 3; ++id) Push(Finger(SDL_FINGERUP, 0.2f * static_cast<float>(id), 0.5f, id));
  gpu->platform.PumpEvents(input);
  input.BeginFrame();
}

TEST(SdlPlatform, WindowSizeRequestsAreAppliedOrRefused) {
  REQUIRE_GPU(gpu);
  engine::InputState input;
  engine::LogCapture cap;
  EXPECT_FALSE(gpu->platform.SetWindowSize(10, 10));
  EXPECT_FALSE(gpu->platform.SetWindowSize(540, 100000));
  // Each refused size logs exactly one error, besides returning false.
  EXPECT_EQ(cap.Errors().size(), 2u);
  ASSERT_TRUE(gpu->platform.SetWindowSize(600, 800));
  // A window system may apply a resize some time after the request, so the loop pumps and waits
  // until the new size shows, giving up after 100 tries of 5 ms, about half a second.
  for (int i = 0; i < 100 && gpu->platform.DrawableSize() != glm::ivec2(600, 800); ++i) {
    gpu->platform.PumpEvents(input);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(gpu->platform.DrawableSize(), glm::ivec2(600, 800));
  // The loop can end without pumping again after the size changed, so one more pump brings
  // input.screen up to date.
  gpu->platform.PumpEvents(input);
  EXPECT_EQ(input.screen.width, 600);
  // The original size is put back because other tests draw in the same window and count pixels at
  // fixed places.
  ASSERT_TRUE(gpu->platform.SetWindowSize(rendertest::kWidth, rendertest::kHeight));
  for (int i = 0; i < 100 && gpu->platform.DrawableSize() != glm::ivec2(rendertest::kWidth, rendertest::kHeight); ++i) {
    gpu->platform.PumpEvents(input);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(gpu->platform.DrawableSize(), glm::ivec2(rendertest::kWidth, rendertest::kHeight));
}

// Only refusals are tried, so running the test opens no browser.
TEST(SdlPlatform, OnlyWebAddressesAreHandedToTheBrowser) {
  REQUIRE_GPU(gpu);
  const char* refused[] = {"file:///etc/passwd", "javascript:alert(1)", "http://", "https://exa mple.com", "ftp://example.com",
                           "\x1b[31mhttp://x", "sms:123"};
  for (const char* url : refused) {
    // A fresh capture per address keeps the count of one error from including earlier ones.
    engine::LogCapture cap;
    EXPECT_FALSE(gpu->platform.OpenURL(url)) << url;
    ASSERT_EQ(cap.Errors().size(), 1u) << url;
    EXPECT_NE(cap.Errors()[0].find("refused"), std::string::npos);
    EXPECT_EQ(cap.Errors()[0].find('\x1b'), std::string::npos) << "control characters are not echoed";
  }
}

TEST(ParseResolution, AcceptsWidthByHeightAndNamesTheProblemOtherwise) {
  struct Case {
    const char* text;
    bool ok;
    int w, h;
  };
  // The smallest accepted side is tested from both sides: 64 passes and 63 fails. Either case of
  // the x separates the numbers, but spaces, signs and trailing text are refused.
  const Case cases[] = {{"540x960", true, 540, 960},  {"1080X1920", true, 1080, 1920}, {"64x64", true, 64, 64},
                        {"63x960", false, 0, 0},      {"540x", false, 0, 0},           {"x960", false, 0, 0},
                        {"540*960", false, 0, 0},     {"-540x960", false, 0, 0},       {"540x960x2", false, 0, 0},
                        {"99999999x1", false, 0, 0},  {"", false, 0, 0},               {"540 x 960", false, 0, 0}};
  for (const Case& c : cases) {
    int w = 0, h = 0;
    std::string error;
    EXPECT_EQ(engine::ParseResolution(c.text, w, h, error), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(w, c.w);
      EXPECT_EQ(h, c.h);
    } else {
      // On failure only the message is checked; the width and height are left unspecified.
      EXPECT_NE(error.find("resolution"), std::string::npos) << c.text;
    }
  }
}

// The times are passed in rather than read from a clock, so the schedule is checked exactly and
// nothing sleeps.
TEST(FramePacer, WaitsOutEachPeriodAndRestartsAfterFallingBehind) {
  using Clock = engine::FramePacer::Clock;
  using ms = std::chrono::milliseconds;
  engine::FramePacer pacer;
  const Clock::time_point t0{};
  EXPECT_EQ(pacer.NextWait(t0 + ms(1000)), Clock::duration{0}) << "off by default";
  pacer.SetTarget(50);  // 20 ms frames
  EXPECT_EQ(pacer.NextWait(t0), Clock::duration{0}) << "the first frame starts the count";
  // Counting from 0, the first deadline is 20, which leaves 20 - 5 = 15 ms.
  EXPECT_EQ(pacer.NextWait(t0 + ms(5)), ms(15));
  EXPECT_EQ(pacer.NextWait(t0 + ms(20)), ms(20)) << "deadlines advance by whole periods";
  // This frame comes 5 ms after the deadline at 40, but the next stays at 60, so the wait is 60 -
  // 45 = 15 and the lateness does not build up.
  EXPECT_EQ(pacer.NextWait(t0 + ms(45)), ms(15));
  EXPECT_EQ(pacer.NextWait(t0 + ms(200)), Clock::duration{0}) << "far behind: no rush to catch up";
  // The deadline at 80 was long past at 200, so the count restarted there: the next is 220, and
  // 220 - 210 = 10.
  EXPECT_EQ(pacer.NextWait(t0 + ms(210)), ms(10));
  // A negative target turns pacing off, even with a deadline still pending.
  pacer.SetTarget(-1);
  EXPECT_EQ(pacer.NextWait(t0 + ms(211)), Clock::duration{0});
}

}  // namespace
