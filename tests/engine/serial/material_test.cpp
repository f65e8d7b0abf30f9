// Material assets: the shading model and named parameters a renderer fills its slots from.
#include <gtest/gtest.h>

#include <string>

#include "test_world.h"
#include "engine/core/log.h"
#include "engine/serial/material.h"
#include "engine/serial/resource_store.h"
#include "engine/services/temp_dir.h"

namespace {

// An entry may leave out everything but its name: _Low gives no default or scale and still reads
// as 0 with scale 1. Entries keep the order of the file, so _Level is floats[0] and _Low is
// floats[1].
TEST(Material, ReadsTheShadingModelAndItsParametersInSlotOrder) {
  std::string error;
  auto m = engine::Material::Parse(R"({"shader": "fill",
      "floats": [{"name": "_Level", "default": -1.2, "scale": -0.5, "offset": 0.25}, {"name": "_Low"}],
      "colors": [{"name": "_Tint", "default": [0.1, 0.2, 0.3, 1]}]})",
                                   "m.json", error);
  // A refused parse gives null, so the test has to stop here before m is dereferenced; the
  // parser's message is shown as the reason.
  ASSERT_TRUE(m) << error;
  EXPECT_EQ(m->shader, engine::ShadingModel::Fill);
  ASSERT_EQ(m->floats.size(), 2u);
  EXPECT_EQ(m->floats[0].name, "_Level");
  EXPECT_FLOAT_EQ(m->floats[0].defaultValue, -1.2f);
  EXPECT_FLOAT_EQ(m->floats[0].scale, -0.5f);
  EXPECT_FLOAT_EQ(m->floats[0].offset, 0.25f);
  EXPECT_FLOAT_EQ(m->floats[1].defaultValue, 0.0f);
  EXPECT_FLOAT_EQ(m->floats[1].scale, 1.0f) << "a float reaches the shader as it is unless remapped";
  ASSERT_EQ(m->colors.size(), 1u);
  EXPECT_EQ(m->colors[0].defaultValue, glm::vec4(0.1f, 0.2f, 0.3f, 1.0f));
}

TEST(Material, RefusalsNameTheFileThePlaceAndTheProblem) {
  struct Case {
    const char* text;
    const char* expected;
  };
  // The two oversized numbers fail at different stages. 1e39 fits a double but not a float
  // (largest about 3.4e38), so it is refused with the path of its field; 1e400 does not fit a
  // double either, so the whole text counts as invalid JSON and no path is given.
  const Case cases[] = {
      {R"({"floats": []})", "m.json: /: missing \"shader\""},
      {R"({"shader": "chrome"})", "m.json: /shader: unknown shading model \"chrome\""},
      {R"({"shader": "fill", "floats": [{"name": "a"}, {"name": "b"}, {"name": "c"}, {"name": "d"}]})", "m.json: /floats: at most 3 floats"},
      {R"({"shader": "fill", "floats": [{"default": 1}]})", "m.json: /floats/0: missing \"name\""},
      {R"({"shader": "fill", "floats": [{"name": "a", "default": "high"}]})", "m.json: /floats/0/default: expected a number"},
      {R"({"shader": "fill", "floats": [{"name": "a", "scale": 1e39}]})", "m.json: /floats/0/scale: number out of range"},
      {R"({"shader": "fill", "colors": [{"name": "a", "default": [1, 0]}]})", "m.json: /colors/0/default: expected 4 numbers"},
      {R"({"shader": "fill", "colors": [{"name": "a"}, {"name": "b"}]})", "m.json: /colors: at most 1 colour"},
      {R"({"shader": "lit", "gloss": 1})", "m.json: /gloss: unknown key"},
      {R"({"shader": "fill", "floats": [{"name": "a", "default": 1e400}]})", "m.json: not valid JSON"},
      {R"([])", "m.json: /: expected an object"},
      {R"({"shader": )", "m.json: not valid JSON"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    EXPECT_EQ(engine::Material::Parse(c.text, "m.json", error), nullptr);
    // Searching backwards from position 0 can match only at the very start, so the error must
    // begin with the expected text, while anything the parser adds after it is free to vary.
    EXPECT_EQ(error.rfind(c.expected, 0), 0u) << error;
  }
}

TEST(Material, TheStoreLoadsAMaterialOnceAndReportsAFailureOnce) {
  testutil::TempDir dir;
  std::filesystem::create_directories(dir.Path() / "materials");
  testutil::WriteBytes(dir.Path() / "materials" / "gauge.json", R"({"shader": "fill"})");
  testutil::WriteBytes(dir.Path() / "materials" / "broken.json", R"({"shader": 3})");
  engine::ResourceStore store(testutil::AllTypes());
  store.SetRoot(dir.Path());
  // The capture has to exist before the first load: a failure is logged on the first request only
  // and would be missed later.
  engine::LogCapture cap;
  const auto gauge = store.LoadMaterial("gauge");
  ASSERT_TRUE(gauge);
  // Compares pointers, so the second request must give the same object and not an equal copy.
  EXPECT_EQ(store.LoadMaterial("gauge"), gauge);
  // Three bad names over three rounds make nine failing calls, yet three errors are expected
  // below.
  for (int frame = 0; frame < 3; ++frame) {
    EXPECT_EQ(store.LoadMaterial("broken"), nullptr);
    EXPECT_EQ(store.LoadMaterial("missing"), nullptr);
    EXPECT_EQ(store.LoadMaterial("../escape"), nullptr);
  }
  ASSERT_EQ(cap.Errors().size(), 3u) << "each failure is reported once, not every frame";
  EXPECT_TRUE(cap.Contains("broken.json: /shader: expected a string"));
  EXPECT_TRUE(cap.Contains("missing.json: file not found"));
  EXPECT_TRUE(cap.Contains("the path leaves the asset folder"));
}

}  // namespace
