// Cameras written in templates: the brain's default blend and the lens and damping values,
// with bad values refused at load naming the file, the place and the problem.
#include <gtest/gtest.h>

#include <string>

#include "test_world.h"
#include "engine/camera/camera_brain.h"
#include "engine/camera/virtual_camera.h"
#include "engine/serial/object_template.h"

namespace {

// Feeds small JSON templates to the object parser and checks both outcomes: good values reach the
// instantiated brain, bad ones make the parse fail with a useful message. Component wraps a fields
// text in a one-component object. The text is spliced in without escaping, so it must itself be
// valid JSON.
std::string Component(const std::string& type, const std::string& fields) {
  return R"({"name": "X", "components": [{"type": ")" + type + R"(", "fields": )" + fields + "}]}";
}

TEST(CameraTemplates, DefaultBlendFromJson) {
  struct Case {
    const char* fields;
    engine::CameraBlendDefinition want;
  };
  // A style may be given by name or by number, and a style left out stays EaseInOut.
  const Case cases[] = {
      {R"({"DefaultBlend": {"Style": "Cut", "Time": 0.5}})", {engine::CameraBlendStyle::Cut, 0.5f}},
      {R"({"DefaultBlend": {"Style": 1, "Time": 2}})", {engine::CameraBlendStyle::EaseInOut, 2.0f}},
      {R"({"DefaultBlend": {"Time": 1.5}})", {engine::CameraBlendStyle::EaseInOut, 1.5f}},
  };
  testutil::TestWorld w;
  for (const Case& c : cases) {
    std::string error;
    auto tpl = engine::ObjectTemplate::Parse(Component("CameraBrain", c.fields), "scenes/Game.json", testutil::AllTypes(), nullptr, error);
    // Ends the test on a failed parse, because the next line dereferences the template.
    ASSERT_TRUE(tpl) << error;
    EXPECT_EQ(tpl->Instantiate(w)->GetComponent<engine::CameraBrain>()->DefaultBlend, c.want) << c.fields;
  }
}

TEST(CameraTemplates, BadValuesAreRefusedAtLoad) {
  struct Case {
    std::string text;
    const char* problem;
  };
  // Covers values out of range, an unknown style number and name, an unknown key and a number
  // where an object belongs. Each is paired with the field name its error must contain.
  const Case cases[] = {
      {Component("VirtualCamera", R"({"Damping": [1, -1, 1]})"), "Damping"},
      {Component("VirtualCamera", R"({"FieldOfView": 180})"), "FieldOfView"},
      {Component("CameraBrain", R"({"DefaultBlend": {"Style": 2, "Time": 1}})"), "Style"},
      {Component("CameraBrain", R"({"DefaultBlend": {"Style": "Smooth"}})"), "Style"},
      {Component("CameraBrain", R"({"DefaultBlend": {"Time": -1}})"), "Time"},
      {Component("CameraBrain", R"({"DefaultBlend": {"Curve": []}})"), "Curve"},
      {Component("CameraBrain", R"({"DefaultBlend": 2})"), "DefaultBlend"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(engine::ObjectTemplate::Parse(c.text, "scenes/Game.json", testutil::AllTypes(), nullptr, error)) << c.text;
    EXPECT_NE(error.find("scenes/Game.json"), std::string::npos) << error;
    EXPECT_NE(error.find(c.problem), std::string::npos) << error;
  }
}

}  // namespace
