// The money figure over the rider reads on every track colour the levels use, and on its own
// colour: its outline keeps its edge apart from the ground whatever the ground is.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/graphics/text_mesh.h"
#include "engine/scene/game_object.h"
#include "engine/serial/object_template.h"
#include "engine/serial/resource_store.h"
#include "headless_world.h"
#include "render_fixture.h"
#include "render_paths.h"

namespace {

nlohmann::json ReadJson(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return nlohmann::json::parse(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), nullptr, false);
}

const nlohmann::json* FindNamed(const nlohmann::json& node, const std::string& name) {
  if (node.is_object() && node.value("name", "") == name) return &node;
  if (node.is_object() && node.contains("children"))
    for (const auto& child : node["children"])
      if (const nlohmann::json* found = FindNamed(child, name)) return found;
  return nullptr;
}

// The colours of the tracks the shipped levels are made of (their ground meshes).
std::vector<glm::vec4> TrackColours() {
  std::vector<glm::vec4> out;
  for (const auto& entry : std::filesystem::directory_iterator(std::string(testutil::GameAssetsDir()) + "/Levels")) {
    const nlohmann::json level = ReadJson(entry.path());
    if (!level.is_object()) continue;
    for (const auto& child : level["children"]) {
      if (child.value("name", "").rfind("Ground", 0) != 0) continue;
      const nlohmann::json* mesh = FindNamed(child, "Mesh");
      if (!mesh) continue;
      for (const auto& c : (*mesh)["components"])
        if (c.value("type", "") == "MeshRenderer" && c["fields"].contains("Color")) {
          const auto& v = c["fields"]["Color"];
          const glm::vec4 colour(v[0].get<float>(), v[1].get<float>(), v[2].get<float>(), 1.0f);
          if (std::find(out.begin(), out.end(), colour) == out.end()) out.push_back(colour);
        }
    }
  }
  return out;
}

// Pixels around the figure that stand out from the ground behind it.
int ContrastingPixels(rendertest::Gpu& gpu, const nlohmann::json& figure, const glm::vec4& ground, glm::vec4* figureColour) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "pp_money_figure";
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "Figure.json") << nlohmann::json{{"name", "Figure"}, {"components", figure["components"]}}.dump();
  HeadlessWorld world;
  world.GetInput().screen = {rendertest::kWidth, rendertest::kHeight, 326.0f};
  world.Resources().SetRoot(dir);
  rendertest::AddCamera(world, {0.0f, 0.0f, -6.0f}, {0.0f, 0.0f, 0.0f});
  rendertest::AddMesh(world, "box", {0.0f, 0.0f, 4.0f}, {30.0f, 30.0f, 0.2f}, ground);
  auto tpl = world.Resources().LoadTemplate("Figure");
  EXPECT_NE(tpl, nullptr);
  engine::GameObject* obj = tpl ? tpl->Instantiate(world, nullptr) : nullptr;
  if (!obj) return 0;
  auto* text = obj->GetComponent<engine::TextMesh>();
  text->Text = "137";
  *figureColour = text->Color;
  const rendertest::Image img = rendertest::RenderWorld(gpu, world);
  const glm::ivec3 back = img.Pixel(10, 10);
  const int cx = img.width / 2, cy = img.height / 2, r = img.height / 8;
  int n = 0;
  for (int y = cy - r; y < cy + r; ++y)
    for (int x = cx - 2 * r; x < cx + 2 * r; ++x) n += rendertest::MaxChannelDelta(img.Pixel(x, y), back) > 100 ? 1 : 0;
  std::filesystem::remove_all(dir);
  return n;
}

TEST(MoneyFigure, ReadsOnEveryTrackColourAndOnItsOwn) {
  REQUIRE_GPU(gpu);
  const nlohmann::json player = ReadJson(std::string(testutil::GameAssetsDir()) + "/templates/Player.json");
  const nlohmann::json* figure = FindNamed(player, "Money");
  ASSERT_NE(figure, nullptr) << "the player template has no money figure";
  std::vector<glm::vec4> grounds = TrackColours();
  ASSERT_FALSE(grounds.empty());
  glm::vec4 own(1.0f);
  // On black the figure's own colour is all there is to see: the yardstick for the others.
  const int onBlack = ContrastingPixels(*gpu, *figure, {0.0f, 0.0f, 0.0f, 1.0f}, &own);
  ASSERT_GT(onBlack, 500);
  grounds.push_back(own);                       // a track the figure's own colour
  grounds.push_back({1.0f, 1.0f, 1.0f, 1.0f});  // and a white one
  for (const glm::vec4& g : grounds) {
    glm::vec4 unused;
    const int n = ContrastingPixels(*gpu, *figure, g, &unused);
    EXPECT_GT(n, onBlack / 2) << "the figure fades into a track of colour (" << g.r << ", " << g.g << ", " << g.b << ")";
  }
}

}  // namespace
