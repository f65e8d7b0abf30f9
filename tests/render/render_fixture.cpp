/*
 * Opens the window and renderer that the render checks share, reads drawn frames back as images,
 * and fills worlds with the scenes to draw. SharedGpu makes the context on its first call and
 * hands out the same pointer afterwards. RenderWorld then takes a World through one frame, and the
 * order of pumping events, drawing, capturing and swapping matters because the pixels must be read
 * before the swap. Images store rows from the top while Pixel counts y from the bottom, and the
 * counting methods go through Pixel to keep that convention. The scene builders stack up from
 * AddMesh to AddFigure to BuildTypicalScene.
 */
#include "render_fixture.h"

#include <stb_image_write.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>

#include "engine/graphics/particle_emitter.h"
#include "engine/graphics/text_mesh.h"
#include "engine/render/internal/screenshot.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/serial/resource_store.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "render_paths.h"

namespace rendertest {

// One attempt is made per run. The tried flag is set before anything can fail, so a failure is
// remembered and later calls return null at once instead of opening another window.
Gpu* SharedGpu() {
  static std::unique_ptr<Gpu> gpu;
  static bool tried = false;
  if (tried) return gpu.get();
  tried = true;
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) return nullptr;
  // Built in a local pointer and moved into the static one only after both Init calls succeed; an
  // early return destroys the half-made Gpu and leaves the shared pointer null.
  auto g = std::make_unique<Gpu>();
  engine::PlatformOptions o;
  o.width = kWidth;
  o.height = kHeight;
  o.vsync = false;
  o.resizable = false;
  o.title = "render checks";
  if (!g->platform.Init(o)) return nullptr;
  // The renderer comes second because its GL calls need the context that the platform opens.
  if (!g->renderer.Init(testutil::FontsDir())) return nullptr;
  gpu = std::move(g);
  return gpu.get();
}

glm::ivec3 Image::Pixel(int x, int y) const {
  // Outside the image each channel is -1000, a value no byte can hold, so such a pixel differs by
  // at least 1000 from a real one, while two outside pixels compare as equal.
  if (x < 0 || y < 0 || x >= width || y >= height) return glm::ivec3(-1000);
  // Flips y into the stored row order. In a 540x960 image, (0, 0) is in stored row 959 and starts
  // at byte 959 * 540 * 3 = 1553580, while y = 959 is stored row 0. The casts widen before the
  // multiplication.
  const size_t i = (static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
  return {rgb[i], rgb[i + 1], rgb[i + 2]};
}

int MaxChannelDelta(glm::ivec3 a, glm::ivec3 b) {
  const glm::ivec3 d = glm::abs(a - b);
  return std::max(d.x, std::max(d.y, d.z));
}

// The rectangle is clamped to this image, not to the other one: where the other is smaller, its
// pixels read as -1000 and count as different. A delta equal to tol does not count. An empty or
// inverted rectangle gives 0.
int Image::CountDifferent(const Image& other, int x0, int y0, int x1, int y1, int tol) const {
  int n = 0;
  for (int y = std::max(0, y0); y < std::min(height, y1); ++y)
    for (int x = std::max(0, x0); x < std::min(width, x1); ++x) n += MaxChannelDelta(Pixel(x, y), other.Pixel(x, y)) > tol ? 1 : 0;
  return n;
}

// Clamping to the image means pred is never handed the -1000 value of an outside pixel.
int Image::CountWhere(int x0, int y0, int x1, int y1, bool (*pred)(glm::ivec3)) const {
  int n = 0;
  for (int y = std::max(0, y0); y < std::min(height, y1); ++y)
    for (int x = std::max(0, x0); x < std::min(width, x1); ++x) n += pred(Pixel(x, y)) ? 1 : 0;
  return n;
}

int Image::DistinctColours() const {
  std::set<uint32_t> seen;
  // Packs the three bytes into one key, so (255, 210, 63) becomes 0xFFD23F and equal colours
  // collapse in the set.
  for (size_t i = 0; i + 2 < rgb.size(); i += 3) seen.insert((uint32_t{rgb[i]} << 16) | (uint32_t{rgb[i + 1]} << 8) | rgb[i + 2]);
  return static_cast<int>(seen.size());
}

// Reads whatever the framebuffer holds now, so call it after drawing and before SwapBuffers.
Image Capture(Gpu& gpu) {
  const glm::ivec2 size = gpu.platform.DrawableSize();
  return {size.x, size.y, engine::ReadPixelsRgb(size.x, size.y)};
}

Image RenderWorld(Gpu& gpu, engine::World& world) {
  gpu.platform.PumpEvents(world.GetInput());
  const glm::ivec2 size = gpu.platform.DrawableSize();
  gpu.renderer.RenderFrame(world, size.x, size.y);
  Image img = Capture(gpu);
  gpu.platform.SwapBuffers();
  return img;
}

bool SavePng(const Image& image, const std::filesystem::path& path) {
  if (image.width <= 0 || image.height <= 0) return false;
  // The last argument is the row stride in bytes: rows are packed without padding, 1620 bytes for
  // a width of 540.
  return stbi_write_png(path.string().c_str(), image.width, image.height, 3, image.rgb.data(), image.width * 3) != 0;
}

// Failures are dropped on purpose of the signature: the error code and SavePng's result are both
// ignored, so a folder or file that cannot be written does not fail the calling test.
void SaveForReview(const Image& image, const std::string& name) {
  std::error_code ec;
  std::filesystem::create_directories(testutil::RenderOutDir(), ec);
  SavePng(image, std::filesystem::path(testutil::RenderOutDir()) / (name + ".png"));
}

engine::Camera* AddCamera(engine::World& world, glm::vec3 position, glm::vec3 lookAt) {
  engine::GameObject* o = world.CreateObject("Main Camera");
  o->GetTransform().SetPosition(position);
  // Aimed after the position is set, since the direction to the target depends on where the camera
  // stands.
  o->GetTransform().LookAt(lookAt);
  auto* cam = o->AddComponent<engine::Camera>();
  cam->FieldOfView = 50.0f;
  cam->Far = 120.0f;
  return cam;
}

engine::MeshRenderer* AddMesh(engine::World& world, const std::string& mesh, glm::vec3 position, glm::vec3 scale, glm::vec4 color,
                              const std::string& material, engine::Transform* parent) {
  engine::GameObject* o = world.CreateObject(mesh, parent);
  // Position and scale are local, so with a parent they are relative to it, as the limbs in
  // AddFigure are.
  o->GetTransform().SetLocalPosition(position);
  o->GetTransform().SetLocalScale(scale);
  auto* r = o->AddComponent<engine::MeshRenderer>();
  r->Mesh = mesh;
  r->Color = color;
  r->Material = material;
  return r;
}

// Makes 11 renderers under one root: three on the middle axis and four on each side. The body is
// returned so that a caller can change its fill later.
engine::MeshRenderer* AddFigure(engine::World& world, glm::vec3 feet, float money) {
  const glm::vec4 skin(0.87f, 0.64f, 0.48f, 1.0f);
  const glm::vec4 shirt(0.22f, 0.5f, 0.9f, 1.0f);
  const glm::vec4 trousers(0.25f, 0.26f, 0.33f, 1.0f);
  engine::GameObject* root = world.CreateObject("Figure");
  root->GetTransform().SetPosition(feet);
  engine::Transform* t = &root->GetTransform();
  engine::MeshRenderer* body = AddMesh(world, "box", {0.0f, 1.27f, 0.0f}, {0.48f, 0.55f, 0.28f}, shirt, "money", t);
  body->SetColor("_MoneyColor", {0.3f, 0.82f, 0.35f, 1.0f});
  body->SetFloat("_Money", money);
  body->CastShadow = true;
  AddMesh(world, "sphere", {0.0f, 1.75f, 0.0f}, {0.26f, 0.3f, 0.27f}, skin, "lit", t);
  AddMesh(world, "box", {0.0f, 1.9f, -0.01f}, {0.27f, 0.08f, 0.28f}, {0.25f, 0.17f, 0.1f, 1.0f}, "lit", t);
  // Multiplying x by side mirrors the limbs. The shoe box is 0.08 high and centred at 0.04, so its
  // sole rests exactly at the feet position.
  for (float side : {-1.0f, 1.0f}) {
    AddMesh(world, "capsule", {side * 0.31f, 1.22f, 0.0f}, {0.12f, 0.5f, 0.12f}, shirt, "lit", t);
    AddMesh(world, "sphere", {side * 0.31f, 0.94f, 0.0f}, {0.11f, 0.12f, 0.1f}, skin, "lit", t);
    AddMesh(world, "capsule", {side * 0.12f, 0.5f, 0.0f}, {0.17f, 0.95f, 0.17f}, trousers, "lit", t);
    AddMesh(world, "box", {side * 0.12f, 0.04f, 0.06f}, {0.16f, 0.08f, 0.28f}, {0.15f, 0.1f, 0.08f, 1.0f}, "lit", t);
  }
  return body;
}

namespace {

engine::RectTransform* UiRect(engine::World& world, engine::GameObject* parent, glm::vec2 anchor, glm::vec2 pos, glm::vec2 size) {
  engine::GameObject* o = world.CreateObject("ui", &parent->GetTransform());
  auto* rt = o->AddComponent<engine::RectTransform>();
  // With both anchors at one point the element does not stretch with its parent.
  rt->AnchorMin = rt->AnchorMax = anchor;
  rt->AnchoredPosition = pos;
  rt->SizeDelta = size;
  return rt;
}

void AddHud(engine::World& world) {
  engine::GameObject* canvas = world.CreateObject("Canvas");
  canvas->AddComponent<engine::Canvas>();
  auto* bar = UiRect(world, canvas, {0.5f, 1.0f}, {0.0f, -110.0f}, {640.0f, 44.0f})->Object().AddComponent<engine::Image>();
  bar->Sprite = "rounded";
  bar->CornerRadius = 22.0f;
  bar->Color = {0.1f, 0.12f, 0.2f, 0.55f};
  // Same rectangle as the bar and created after it, so the fill is drawn over the bar.
  auto* fill = UiRect(world, canvas, {0.5f, 1.0f}, {0.0f, -110.0f}, {640.0f, 44.0f})->Object().AddComponent<engine::Image>();
  fill->Sprite = "rounded";
  fill->CornerRadius = 22.0f;
  fill->FillAmount = 0.62f;
  fill->Color = {1.0f, 0.78f, 0.2f, 1.0f};
  auto* coin = UiRect(world, canvas, {1.0f, 1.0f}, {-250.0f, -200.0f}, {80.0f, 80.0f})->Object().AddComponent<engine::Image>();
  coin->Sprite = "icon:coin";
  auto* coins = UiRect(world, canvas, {1.0f, 1.0f}, {-70.0f, -200.0f}, {240.0f, 80.0f})->Object().AddComponent<engine::Label>();
  coins->Text = "1 250";
  coins->FontSize = 56.0f;
  coins->Bold = true;
  coins->Alignment = engine::TextAlignment::Left;
  auto* level = UiRect(world, canvas, {0.5f, 1.0f}, {0.0f, -200.0f}, {500.0f, 90.0f})->Object().AddComponent<engine::Label>();
  level->Text = "LEVEL <color=#FFD23F>12</color>";
  level->FontSize = 64.0f;
  level->Bold = true;
  auto* gear = UiRect(world, canvas, {0.0f, 1.0f}, {90.0f, -200.0f}, {90.0f, 90.0f})->Object().AddComponent<engine::Image>();
  gear->Sprite = "icon:gear";
  gear->Color = {1.0f, 1.0f, 1.0f, 0.9f};
}

}  // namespace

void BuildTypicalScene(engine::World& world, int objects) {
  world.GetInput().screen = {kWidth, kHeight, 160.0f};
  world.Resources().SetRoot(testutil::GameAssetsDir());  // the figures wear the game's money material
  AddCamera(world, {0.0f, 5.5f, -7.5f}, {0.0f, 1.0f, 6.0f});
  AddMesh(world, "plane", {0.0f, -0.02f, 45.0f}, {60.0f, 1.0f, 140.0f}, {0.45f, 0.72f, 0.42f, 1.0f});
  AddMesh(world, "box", {0.0f, -0.1f, 40.0f}, {4.0f, 0.2f, 90.0f}, {0.93f, 0.86f, 0.74f, 1.0f});
  // Starts at 2 for the ground and the track. With a budget of 60, four figures at 12 each bring
  // it to 50, nine steps to 59, and no tree fits, as each takes 2. The label, confetti and HUD are
  // added outside the budget.
  int count = 2;
  // Figures along the track, wallets at different levels.
  for (int i = 0; i < 10 && count + 12 <= objects; ++i, count += 12)
    AddFigure(world, {(i % 2 == 0 ? -0.8f : 0.8f), 0.0f, 2.0f + 6.5f * static_cast<float>(i)}, -1.2f + 0.22f * static_cast<float>(i));
  // The staircase at the far end; the first steps already lit.
  for (int s = 0; s < 9 && count < objects; ++s, ++count) {
    // Each step is 0.5 high and 1.2 deep, and the next is moved by the same amounts, so they meet
    // without gaps: step 0 spans heights 0 to 0.5, step 1 spans 0.5 to 1.
    engine::MeshRenderer* step =
        AddMesh(world, "stairs", {0.0f, 0.25f + 0.5f * static_cast<float>(s), 70.0f + 1.2f * static_cast<float>(s)}, {4.0f, 0.5f, 1.2f},
                {0.95f, 0.5f + 0.05f * static_cast<float>(s), 0.3f, 1.0f}, s < 3 ? "glow" : "lit");
    (void)step;
  }
  // Scenery: trees on both sides until the object budget is used.
  for (int i = 0; count + 2 <= objects; ++i, count += 2) {
    const float side = i % 2 == 0 ? -1.0f : 1.0f;
    // Integer division puts two neighbouring trees at the same z, one per side. Trees 4 and 5 both
    // stand at z = 4.2, at x = -11.3 and x = 4.5.
    const glm::vec3 base(side * (4.5f + static_cast<float>(i % 5) * 1.7f), 0.0f, -2.0f + 3.1f * static_cast<float>(i / 2));
    AddMesh(world, "cylinder", base + glm::vec3(0.0f, 0.6f, 0.0f), {0.3f, 1.2f, 0.3f}, {0.45f, 0.3f, 0.18f, 1.0f});
    AddMesh(world, "cone", base + glm::vec3(0.0f, 2.0f, 0.0f), {1.4f, 2.2f, 1.4f}, {0.2f, 0.55f + 0.04f * static_cast<float>(i % 4), 0.3f, 1.0f});
  }
  // The money counter over the first figure and a confetti burst.
  engine::GameObject* label = world.CreateObject("Money");
  label->GetTransform().SetPosition({-0.8f, 2.5f, 2.0f});
  auto* text = label->AddComponent<engine::TextMesh>();
  text->Text = "$ 120";
  text->FontSize = 0.45f;
  engine::GameObject* confetti = world.CreateObject("Confetti");
  confetti->GetTransform().SetPosition({0.0f, 1.0f, 8.0f});
  auto* fx = confetti->AddComponent<engine::ParticleEmitter>();
  fx->Confetti = true;
  fx->BurstCount = 150;
  fx->Speed = 7.0f;
  fx->Spread = 40.0f;
  fx->Lifetime = 100.0f;
  fx->Gravity = {0.0f, -2.0f, 0.0f};
  fx->StartSize = fx->EndSize = 0.18f;
  fx->Palette = {{1.0f, 0.3f, 0.35f, 1.0f}, {0.3f, 0.7f, 1.0f, 1.0f}, {1.0f, 0.85f, 0.2f, 1.0f}, {0.5f, 0.9f, 0.4f, 1.0f}};
  fx->Clear();  // the burst on creation used the default colours
  fx->Burst(fx->BurstCount);
  // Moves the burst on, so the first drawn frame already shows it spread out.
  fx->Simulate(0.35f);
  AddHud(world);
}

}  // namespace rendertest
