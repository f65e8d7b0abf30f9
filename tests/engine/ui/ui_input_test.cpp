// Taps on UI buttons: binding by name, press-and-release semantics, hit areas, which element
// wins where elements overlap, and inactive panels.
#include <gtest/gtest.h>

#include <string>

#include "test_world.h"
#include "engine/core/log.h"
#include "engine/serial/object_template.h"
#include "engine/serial/type_registry.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_test_world.h"

namespace {

using engine::PointerEvent;
using uitest::RectDef;
using uitest::UiWorld;

// Drives buttons with queued pointer events or TapButton and counts the calls that reach a handler
// component. The fixture registers the handler type, creates one handler and binds each button it
// makes to it by method name. A tap only takes effect when the world steps, so tests queue input,
// step, then read the counters. ButtonAt answers straight from the current scene, which lets the
// overlap tests skip stepping. Counters add up over a whole test, so later checks expect running
// totals.
class TapHandler : public engine::Component {
 public:
  int starts = 0;
  int others = 0;
  // Runs inside the click dispatch, so a test can change the scene while the click is still being
  // handled.
  std::function<void()> onStart;
  void OnStartClicked() {
    ++starts;
    // Calling an empty std::function throws, and most tests leave the hook unset. The count goes
    // up first, so it holds even if the hook destroys things.
    if (onStart) onStart();
  }
  void OnOtherClicked() { ++others; }
};
PP_COMPONENT_TYPE(TapHandler) {
  // Buttons find the method by this string, so it must match the text in their Method field
  // exactly.
  t.Method("OnStartClicked", &TapHandler::OnStartClicked);
  t.Method("OnOtherClicked", &TapHandler::OnOtherClicked);
}

// An element that draws nothing but keeps its rectangle for taps.
class HitArea : public engine::Graphic {
 public:
  // Leaves the mesh empty, so nothing reaches the draw list, while the component still counts as a
  // graphic for hit tests.
  void OnPopulateMesh(const engine::UiDrawContext&, engine::UiDrawList& mesh) const override { mesh.clear(); }
};

const RectDef kFull{{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}};
// On the 1080x1920 screen this covers x from 390 to 690 and y from 885 to 1035; the tap points
// below are chosen around it.
const RectDef kCentreBox{{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {300, 150}};

class UiInput : public ::testing::Test {
 protected:
  UiInput() : ui(1080, 1920) {
    // The type must be known to the world for its method names to be found when a button is bound.
    ui.world.Types().Add<TapHandler>("TapHandler");
    handlerObject = ui.world.CreateObject("Handler");
    handler = handlerObject->AddComponent<TapHandler>();
  }

  engine::Button* MakeButton(const std::string& name, const RectDef& def, const std::string& method,
                             engine::GameObject* parent = nullptr) {
    engine::RectTransform* rt = ui.Rect(name, def, parent);
    // The image gives the button a graphic whose rectangle can be hit.
    rt->Object().AddComponent<engine::Image>();
    auto* b = rt->Object().AddComponent<engine::Button>();
    b->Target = handlerObject;
    b->Method = method;
    return b;
  }
  // Only stores the event; it is acted on in the next Step.
  void Queue(PointerEvent::Type type, glm::vec2 p) { ui.world.GetInput().Queue({type, p}); }

  UiWorld ui;
  // Plain pointers to things living in the world above, valid as long as the fixture keeps it and
  // no test destroys them.
  engine::GameObject* handlerObject;
  TapHandler* handler;
  const glm::vec2 centre{540, 960};
};

TEST_F(UiInput, ButtonBoundByNameIsCalledOncePerTap) {
  MakeButton("Start", kCentreBox, "OnStartClicked");
  ui.Step();
  // The result says that a button of this name could be tapped; the click itself comes with the
  // following step.
  ASSERT_TRUE(ui.Ui().TapButton("Start"));
  ui.Step();
  EXPECT_EQ(handler->starts, 1);
  ui.Step();
  EXPECT_EQ(handler->starts, 1) << "a tap is dispatched once";
  // Two quick taps between two frames are two clicks (the handler decides what a second means).
  ui.Ui().TapButton("Start");
  ui.Ui().TapButton("Start");
  ui.Step();
  // One click from before plus the two taps of this frame.
  EXPECT_EQ(handler->starts, 3);
  EXPECT_EQ(handler->others, 0);
}

TEST_F(UiInput, ClickNeedsPressAndReleaseOverTheSameButton) {
  engine::Button* start = MakeButton("Start", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 200}, {300, 150}}, "OnStartClicked");
  MakeButton("Other", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -200}, {300, 150}}, "OnOtherClicked");
  int codeClicks = 0;
  start->OnClick.Add([&] { ++codeClicks; });
  // The buttons are centred 200 units above and below 960, which gives 1160 and 760. The third
  // point lies outside both.
  const glm::vec2 onStart{540, 1160}, onOther{540, 760}, onNothing{100, 100};
  ui.Step();

  Queue(PointerEvent::Type::Down, onStart);
  ui.Step();
  EXPECT_EQ(handler->starts, 0) << "nothing on the press frame";
  // Moving 20 pixels sideways to x = 560 stays inside the button, whose right edge is at 690, so
  // the press survives.
  Queue(PointerEvent::Type::Move, onStart + glm::vec2(20, 0));
  ui.Step();
  Queue(PointerEvent::Type::Up, onStart + glm::vec2(20, 0));
  ui.Step();
  EXPECT_EQ(handler->starts, 1) << "released over it a few frames later";
  EXPECT_EQ(codeClicks, 1) << "code subscribers hear the click too";

  struct Gesture {
    glm::vec2 down, up;
    const char* what;
  };
  for (const Gesture& g : {Gesture{onStart, onNothing, "dragged off before release"},
                           Gesture{onNothing, onStart, "pressed elsewhere"},
                           Gesture{onStart, onOther, "released over another button"}}) {
    // Press and release arrive within one frame here, so the order in the queue decides, not the
    // frame they fall in.
    Queue(PointerEvent::Type::Down, g.down);
    Queue(PointerEvent::Type::Up, g.up);
    ui.Step();
    // Still the single click from the first gesture, as the counters are not reset.
    EXPECT_EQ(handler->starts, 1) << g.what;
    EXPECT_EQ(handler->others, 0) << g.what;
  }
}

TEST_F(UiInput, UnknownMethodLogsOneErrorAndTapsDoNothing) {
  // Capturing starts before the button exists, so the error is counted whether it comes at
  // creation, at frame start or at a tap.
  engine::LogCapture cap;
  MakeButton("Broken", kCentreBox, "OnStratClicked");
  ui.Step();
  ui.Ui().TapButton("Broken");
  ui.Step();
  ui.Ui().TapButton("Broken");
  ui.Step();
  // Three frames and two taps give one error: a failed binding is reported once, not on each
  // attempt.
  ASSERT_EQ(cap.Errors().size(), 1u);
  EXPECT_NE(cap.Errors()[0].find("OnStratClicked"), std::string::npos) << cap.Errors()[0];
  EXPECT_NE(cap.Errors()[0].find("Broken"), std::string::npos) << cap.Errors()[0];
  EXPECT_EQ(handler->starts + handler->others, 0);

  // Rebinding to a known method works; no new error.
  ui.world.Find("Broken")->GetComponent<engine::Button>()->Method = "OnOtherClicked";
  ui.Ui().TapButton("Broken");
  ui.Step();
  EXPECT_EQ(handler->others, 1);
  EXPECT_EQ(cap.Errors().size(), 1u);
}

TEST_F(UiInput, MethodWithoutTargetIsOneError) {
  engine::LogCapture cap;
  engine::Button* b = MakeButton("Lonely", kCentreBox, "OnStartClicked");
  // Cleared before the first step, so no frame runs with the button bound to the handler.
  b->Target = nullptr;
  ui.Step();
  ui.Ui().TapButton("Lonely");
  ui.Step();
  EXPECT_EQ(cap.Errors().size(), 1u);
  EXPECT_EQ(handler->starts, 0);
}

TEST(UiInputTemplate, UnknownMethodIsReportedWhenThePanelLoads) {
  testutil::TestWorld w;
  w.Types().Add<TapHandler>("TapHandler");
  // The target paths are relative to the button's own object: one level up, then down to its
  // sibling. The two buttons differ only in place and in the spelling of the method.
  const char* text = R"({"name": "Panel", "components": [{"type": "Canvas"}], "children": [
      {"name": "Handler", "components": [{"type": "TapHandler"}]},
      {"name": "Start", "components": [
          {"type": "RectTransform", "fields": {"SizeDelta": [300, 150]}}, {"type": "Image"},
          {"type": "Button", "fields": {"Target": "../Handler", "Method": "OnStartClicked"}}]},
      {"name": "Typo", "components": [
          {"type": "RectTransform", "fields": {"AnchoredPosition": [0, 400]}}, {"type": "Image"},
          {"type": "Button", "fields": {"Target": "../Handler", "Method": "OnStartClickd"}}]}]})";
  std::string error;
  auto tpl = engine::ObjectTemplate::Parse(text, "ui/Panel.json", w.Types(), nullptr, error);
  ASSERT_TRUE(tpl) << error;
  // Opened after parsing, so the error counted below comes from Instantiate.
  engine::LogCapture cap;
  engine::GameObject* panel = tpl->Instantiate(w);
  ASSERT_NE(panel, nullptr);
  ASSERT_EQ(cap.Errors().size(), 1u) << "at load, before any frame";
  EXPECT_NE(cap.Errors()[0].find("OnStartClickd"), std::string::npos);

  auto& ui = *w.GetSubsystem<engine::UiSystem>();
  ui.TapButton("Start");
  w.Step(1.0f / 60.0f);
  ui.TapButton("Typo");
  w.Step(1.0f / 60.0f);
  // The button next to the broken one still works.
  EXPECT_EQ(panel->GetTransform().Find("Handler")->Object().GetComponent<TapHandler>()->starts, 1);
  EXPECT_EQ(cap.Errors().size(), 1u) << "the frame start and the taps add no more errors";
}

TEST_F(UiInput, InvisibleHitAreasTakeTaps) {
  // A screen-wide element that draws nothing, and a box drawn fully transparent.
  engine::RectTransform* area = ui.Rect("Area", kFull);
  area->Object().AddComponent<HitArea>();
  auto* b = area->Object().AddComponent<engine::Button>();
  b->Target = handlerObject;
  b->Method = "OnStartClicked";
  engine::Button* clear = MakeButton("Clear", kCentreBox, "OnOtherClicked");
  clear->Object().GetComponent<engine::Image>()->Color.a = 0.0f;
  ui.Step();

  // Two opposite corners and a point above the centre box, so that none of them hits the Clear
  // button lying over the area.
  for (glm::vec2 p : {glm::vec2(5, 5), glm::vec2(1075, 1915), glm::vec2(300, 1500)}) {
    Queue(PointerEvent::Type::Down, p);
    Queue(PointerEvent::Type::Up, p);
    ui.Step();
  }
  EXPECT_EQ(handler->starts, 3);
  ui.Ui().TapButton("Clear");
  ui.Step();
  EXPECT_EQ(handler->others, 1);
  EXPECT_TRUE(ui.Ui().CollectDrawList().empty()) << "neither draws anything";
}

TEST_F(UiInput, TopMostElementWins) {
  engine::Button* below = MakeButton("Below", kCentreBox, "OnStartClicked");
  engine::Button* above = MakeButton("Above", kCentreBox, "OnOtherClicked");
  // Both share one rectangle and one parent, so only the order of creation decides.
  EXPECT_EQ(ui.Ui().ButtonAt(centre), above) << "later in hierarchy order is on top";

  // A child drawn over its button hands the tap to the button.
  engine::RectTransform* icon = ui.Rect("Icon", {}, &above->Object());
  icon->Object().AddComponent<engine::Label>()->Text = "GO";
  EXPECT_EQ(ui.Ui().ButtonAt(centre), above);

  // A plain image on top shields both, unless it lets taps through.
  engine::RectTransform* veil = ui.Rect("Veil", kFull);
  auto* veilImage = veil->Object().AddComponent<engine::Image>();
  // The veil has no button on itself or its parents, so the search ends there instead of going on
  // to what lies beneath.
  EXPECT_EQ(ui.Ui().ButtonAt(centre), nullptr);
  veilImage->RaycastTarget = false;
  EXPECT_EQ(ui.Ui().ButtonAt(centre), above);

  // A non-interactable button on top takes the tap and does nothing with it.
  above->Interactable = false;
  // Below has the same rectangle, yet it is not returned: a button switched off this way still
  // blocks.
  EXPECT_EQ(ui.Ui().ButtonAt(centre), nullptr);
  Queue(PointerEvent::Type::Down, centre);
  Queue(PointerEvent::Type::Up, centre);
  ui.Step();
  EXPECT_EQ(handler->starts + handler->others, 0);
  above->Interactable = true;

  // A canvas with a higher sort order is above, even when created earlier.
  engine::GameObject* overlay = ui.world.CreateObject("Overlay");
  overlay->AddComponent<engine::Canvas>()->SortOrder = 5;
  engine::Button* modal = MakeButton("Modal", kCentreBox, "OnStartClicked", overlay);
  EXPECT_EQ(ui.Ui().ButtonAt(centre), modal);
  // The new order counts at once, with no step between the change and the query.
  overlay->GetComponent<engine::Canvas>()->SortOrder = -5;
  EXPECT_EQ(ui.Ui().ButtonAt(centre), above);
  (void)below;
}

TEST_F(UiInput, InactivePanelsTakeNoTaps) {
  engine::Button* below = MakeButton("Below", kCentreBox, "OnStartClicked");
  engine::RectTransform* panel = ui.Rect("Panel", kFull);
  // Without the button on top, this background would stop taps meant for what lies beneath, so
  // hiding the panel has to remove both.
  panel->Object().AddComponent<engine::Image>();  // a panel background
  MakeButton("PanelButton", kCentreBox, "OnOtherClicked", &panel->Object());
  ui.Step();
  EXPECT_EQ(ui.Ui().ButtonAt(centre)->Object().Name(), "PanelButton");

  panel->Object().SetActive(false);
  EXPECT_EQ(ui.Ui().ButtonAt(centre), below);
  {
    // The capture lives in its own block, so it holds just the error from tapping a button in a
    // hidden panel.
    engine::LogCapture cap;
    EXPECT_FALSE(ui.Ui().TapButton("PanelButton"));
    EXPECT_EQ(cap.Errors().size(), 1u);
  }
  Queue(PointerEvent::Type::Down, centre);
  Queue(PointerEvent::Type::Up, centre);
  ui.Step();
  EXPECT_EQ(handler->starts, 1);
  EXPECT_EQ(handler->others, 0);

  // A disabled button passes the tap to an enabled one above it in the hierarchy, if any;
  // here there is none, so nothing happens.
  below->SetEnabled(false);
  EXPECT_EQ(ui.Ui().ButtonAt(centre), nullptr);
}

TEST_F(UiInput, HandlerMayCloseItsPanelOrDestroyTheButton) {
  engine::RectTransform* panel = ui.Rect("Panel", kFull);
  engine::Button* b = MakeButton("Start", kCentreBox, "OnStartClicked", &panel->Object());
  // Captures locals by reference, which works because the hook is only called from the steps
  // within this test.
  handler->onStart = [&] {
    panel->Object().SetActive(false);
    // Destroys the button whose click is being handled, so the dispatcher must not rely on it
    // after the call returns.
    ui.world.Destroy(&b->Object());
  };
  ui.Step();
  ui.Ui().TapButton("Start");
  ui.Ui().TapButton("Start");  // the second tap finds the panel closed
  ui.Step();
  ui.Step();
  // Both taps were accepted before the step, so the panel's state has to be checked again when
  // each is delivered.
  EXPECT_EQ(handler->starts, 1);
  EXPECT_EQ(ui.world.Find("Start"), nullptr);
}

}  // namespace
