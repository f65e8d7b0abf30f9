// UI elements written in templates: values arrive, and bad values are refused at load with
// the file, the place and the problem.
#include <gtest/gtest.h>

#include <string>

#include "test_world.h"
#include "engine/serial/object_template.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_system.h"

namespace {

// Parses JSON templates and checks both outcomes: good values reach the draw list, bad ones stop
// the parse. This helper wraps one component in the smallest template; the fields argument must be
// a complete JSON object, as it is pasted in unescaped. The good case goes on from parsing to
// instantiating and drawing, while the bad cases end at Parse and examine its error text.
std::string Component(const std::string& type, const std::string& fields) {
  return R"({"name": "X", "components": [{"type": ")" + type + R"(", "fields": )" + fields + "}]}";
}

TEST(UiTemplates, FieldsArriveFromJson) {
  testutil::TestWorld w;
  // Equal to the canvas's reference resolution, so canvas units are pixels.
  w.GetInput().screen = {1080, 1920, 160};
  const char* text = R"({"name": "Hud", "components": [{"type": "Canvas", "fields": {"ReferenceResolution": [1080, 1920]}}],
    "children": [{"name": "Bar", "components": [
      {"type": "RectTransform", "fields": {"AnchorMin": [0, 1], "AnchorMax": [1, 1], "Pivot": [0.5, 1],
                                           "AnchoredPosition": [0, -40], "SizeDelta": [-80, 60]}},
      {"type": "Image", "fields": {"Sprite": "rounded", "Color": [1, 0.8, 0, 1], "FillAmount": 0.5, "FillDirection": 1}}]},
     {"name": "Title", "components": [{"type": "RectTransform"},
      {"type": "Label", "fields": {"Text": "LEVEL 01", "FontSize": 80, "Alignment": 4, "Opacity": 0.5}}]}]})";
  std::string error;
  auto tpl = engine::ObjectTemplate::Parse(text, "ui/Hud.json", testutil::AllTypes(), nullptr, error);
  ASSERT_TRUE(tpl) << error;
  ASSERT_NE(tpl->Instantiate(w), nullptr);
  const engine::UiDrawList list = w.GetSubsystem<engine::UiSystem>()->CollectDrawList();
  ASSERT_EQ(list.size(), 2u);
  // The width is 1080 - 80 = 1000, centred at x = 40. The top edge is 1920 - 40 = 1880, and 60
  // less gives y = 1820.
  EXPECT_EQ(list[0].rect, (engine::UiRect{40, 1820, 1000, 60}));
  // Half of 1000 is kept on the right: 40 + 500 = 540.
  EXPECT_EQ(list[0].clip, (engine::UiRect{540, 1820, 500, 60}));
  EXPECT_EQ(list[1].text, "LEVEL 01");
  EXPECT_FLOAT_EQ(list[1].color.a, 0.5f);
}

TEST(UiTemplates, BadValuesAreRefusedAtLoad) {
  struct Case {
    std::string text;
    const char* problem;
  };
  // Each entry breaks one field, by a value out of range or an enum number that does not exist,
  // and names the field the error must mention.
  const Case cases[] = {
      {Component("Canvas", R"({"ReferenceResolution": [0, 1920]})"), "ReferenceResolution"},
      {Component("Canvas", R"({"RenderMode": 7})"), "RenderMode"},
      {Component("Canvas", R"({"Match": 2})"), "Match"},
      {Component("Image", R"({"FillAmount": 1.5})"), "FillAmount"},
      {Component("Image", R"({"FillDirection": -1})"), "FillDirection"},
      {Component("Label", R"({"Alignment": 9})"), "Alignment"},
      {Component("Label", R"({"FontSize": -3})"), "FontSize"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(engine::ObjectTemplate::Parse(c.text, "scenes/Game.json", testutil::AllTypes(), nullptr, error)) << c.text;
    EXPECT_NE(error.find("scenes/Game.json"), std::string::npos) << error;
    EXPECT_NE(error.find(c.problem), std::string::npos) << error;
  }
}

}  // namespace
