// The 3D view: sky, ground, lit objects, the wallet fill, blob shadows, transparency, capsule
// ends, particles and world text, checked on the pixels that show each of them.
#include <gtest/gtest.h>

#include "headless_world.h"
#include "engine/core/log.h"
#include "engine/graphics/mesh_filter.h"
#include "engine/graphics/mesh_renderer.h"
#include "engine/graphics/particle_emitter.h"
#include "engine/graphics/text_mesh.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/serial/resource_store.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/particle_layer.h"
#include "engine/ui/rect_transform.h"
#include "render_fixture.h"
#include "util/field_of_view.h"
#include "render_paths.h"

namespace {

using rendertest::AddCamera;
using rendertest::AddMesh;
using rendertest::Image;
using rendertest::MaxChannelDelta;

// Drops the depth and keeps y counted from the bottom, which is what Image::Pixel expects. The
// projection assumes the window's fixed size, so the result fits images captured from that window.
glm::vec2 ScreenOf(const engine::Camera& cam, glm::vec3 world) {
  const glm::vec3 p = cam.WorldToScreenPoint(world, rendertest::kWidth, rendertest::kHeight);
  return {p.x, p.y};
}

// The margin of 40 over both other channels keeps greys out. A pixel cannot be both Greenish and
// Blueish, but it can be neither, so the tests below check the two separately.
bool Greenish(glm::ivec3 c) { return c.g > c.b + 40 && c.g > c.r + 40; }
bool Blueish(glm::ivec3 c) { return c.b > c.g + 40 && c.b > c.r + 40; }

TEST(SceneRender, TypicalSceneShowsSkyAtTheTopAndTheLevelBelow) {
  REQUIRE_GPU(gpu);
  HeadlessWorld world;
  rendertest::BuildTypicalScene(world, 200);
  const Image img = rendertest::RenderWorld(*gpu, world);
  rendertest::SaveForReview(img, "typical_scene");
  EXPECT_GT(img.DistinctColours(), 500) << "a level with lighting, fog and UI has many shades";

  // The top row is sky: between the zenith and horizon colours the camera's background makes.
  const glm::vec3 bg(engine::Camera::MainCamera(world)->Background);
  // For a background channel of 0.5 in red, the zenith gives 0.36 * 255, cut to 91, and the
  // horizon 0.75 * 255, cut to 191, so the accepted band is 85 to 197.
  const glm::ivec3 zenith(glm::clamp(bg * glm::vec3(0.72f, 0.8f, 0.92f), 0.0f, 1.0f) * 255.0f);
  const glm::ivec3 horizon(glm::mix(bg, glm::vec3(1.0f, 0.98f, 0.95f), 0.5f) * 255.0f);
  const glm::ivec3 top = img.Pixel(rendertest::kWidth / 2, rendertest::kHeight - 2);
  // Either end can be the brighter one in a given channel, hence the min and max. The 6 levels of
  // slack absorb rounding.
  for (int c = 0; c < 3; ++c) {
    EXPECT_GE(top[c], std::min(zenith[c], horizon[c]) - 6) << "channel " << c;
    EXPECT_LE(top[c], std::max(zenith[c], horizon[c]) + 6) << "channel " << c;
  }
  EXPECT_GT(top.b, top.r) << "the sky is blue";
  // The bottom centre is the sand-coloured track, not sky.
  const glm::ivec3 track = img.Pixel(rendertest::kWidth / 2, 20);
  EXPECT_GT(track.r, 180);
  // Guards against a frame that is all one colour, where the checks on the track alone could still
  // pass.
  EXPECT_GT(MaxChannelDelta(track, top), 40);
}

// Draws bodies at three wallet levels side by side and samples each above and below its middle.
// The fill runs the other way from the number: -1.2 is full and 1.0 is empty.
TEST(SceneRender, MoneyMaterialShowsTheWalletLevel) {
  REQUIRE_GPU(gpu);
  HeadlessWorld world;
  world.Resources().SetRoot(testutil::GameAssetsDir());  // the carrier's material as the game ships it
  engine::Camera* cam = AddCamera(world, {0.0f, 1.3f, -6.0f}, {0.0f, 1.3f, 0.0f});
  AddMesh(world, "plane", {0.0f, 0.0f, 0.0f}, {20.0f, 1.0f, 20.0f}, {0.8f, 0.8f, 0.8f, 1.0f});
  const glm::vec4 shirt(0.15f, 0.3f, 0.95f, 1.0f);
  const glm::vec4 money(0.2f, 0.95f, 0.3f, 1.0f);
  struct Body {
    float x, money;
    bool upperFilled, lowerFilled;
  };
  // At 0 the fill reaches about half way, so the lower sample is money and the upper one is shirt.
  const Body bodies[] = {{1.2f, -1.2f, true, true}, {0.4f, 0.0f, false, true}, {-0.4f, 1.0f, false, false}};
  for (const Body& b : bodies) {
    engine::MeshRenderer* r = AddMesh(world, "box", {b.x, 1.3f, 0.0f}, {0.5f, 1.6f, 0.3f}, shirt, "money");
    r->SetColor("_MoneyColor", money);
    r->SetFloat("_Money", b.money);
  }
  // A body made of two meshes shares one fill scale through the world-space band.
  for (float y : {0.9f, 1.7f}) {
    // The two boxes span heights 0.5 to 1.3 and 1.3 to 2.1. Both get the band 0.5 to 2.1, whose
    // middle is the seam at 1.3, so at _Money 0 the upper box shows shirt and the lower one money.
    engine::MeshRenderer* r = AddMesh(world, "box", {-1.2f, y, 0.0f}, {0.5f, 0.8f, 0.3f}, shirt, "money");
    r->SetColor("_MoneyColor", money);
    r->SetFloat("_Money", 0.0f);
    r->SetFloat("_FillBottom", 0.5f);
    r->SetFloat("_FillTop", 2.1f);
  }
  const Image img = rendertest::RenderWorld(*gpu, world);
  rendertest::SaveForReview(img, "money_fill");
  for (const Body& b : bodies) {
    // The box is 1.6 high around 1.3, so 0.55 up or down lands at 1.85 and 0.75, well inside its
    // 0.5 to 2.1. Its front face is at z = -0.15, and -0.16 is just in front of that, on the
    // camera's side.
    const glm::ivec3 upper = img.Pixel(ScreenOf(*cam, {b.x, 1.3f + 0.55f, -0.16f}));
    const glm::ivec3 lower = img.Pixel(ScreenOf(*cam, {b.x, 1.3f - 0.55f, -0.16f}));
    EXPECT_EQ(Greenish(upper), b.upperFilled) << "_Money " << b.money << " upper part";
    EXPECT_EQ(Greenish(lower), b.lowerFilled) << "_Money " << b.money << " lower part";
    // The unfilled part must show the shirt's colour, which is a stronger demand than not being
    // green.
    EXPECT_EQ(Blueish(upper), !b.upperFilled) << "_Money " << b.money << " upper part";
  }
  EXPECT_TRUE(Blueish(img.Pixel(ScreenOf(*cam, {-1.2f, 1.9f, -0.16f})))) << "upper mesh above the band's middle";
  EXPECT_TRUE(Greenish(img.Pixel(ScreenOf(*cam, {-1.2f, 0.7f, -0.16f})))) << "lower mesh below it";
}

TEST(SceneRender, BlobShadowLiesUnderCastersAndFadesWithHeight) {
  REQUIRE_GPU(gpu);
  // One row of the table below: how the caster is set up, and whether the ground under it should
  // be darker.
  struct Case {
    float height;  // of the caster's centre
    bool castShadow;
    bool overGround;
    bool expectShadow;
  };
  const Case cases[] = {
      {1.0f, true, true, true},
      {1.0f, false, true, false},
      {7.5f, true, true, false},  // above the shadow's reach
      {1.0f, true, false, false}, // nothing below it to fall on
  };
  for (const Case& c : cases) {
    HeadlessWorld world;
    engine::Camera* cam = AddCamera(world, {0.0f, 9.0f, -6.0f}, {0.0f, 0.0f, 0.0f});
    // The ground's top is at height 0. It is unlit, so shading by the light cannot pass for a
    // shadow.
    AddMesh(world, "box", {0.0f, -0.5f, 0.0f}, {8.0f, 1.0f, 8.0f}, {0.85f, 0.85f, 0.85f, 1.0f}, "unlit");
    // The ground reaches from -4 to 4 in x, so a caster at 30 has nothing under it.
    const float x = c.overGround ? 0.0f : 30.0f;
    AddMesh(world, "sphere", {x, c.height, 1.5f}, {1.0f, 1.0f, 1.0f}, {0.9f, 0.3f, 0.3f, 1.0f})->CastShadow = c.castShadow;
    const Image img = rendertest::RenderWorld(*gpu, world);
    // The slanted view lets this point be seen past the caster: for a sphere at height 1 the line
    // of sight passes about 0.64 from its centre, and the radius is 0.5.
    const glm::ivec3 under = img.Pixel(ScreenOf(*cam, {0.0f, 0.0f, 1.5f}));
    const glm::ivec3 aside = img.Pixel(ScreenOf(*cam, {-2.0f, 0.0f, -1.0f}));
    // Compares two points of the same ground in the same frame, so the result does not hang on an
    // absolute brightness.
    const bool darker = under.r < aside.r - 25;
    EXPECT_EQ(darker, c.expectShadow) << "height " << c.height << " castShadow " << c.castShadow << " overGround " << c.overGround
                                      << ": under " << under.r << " aside " << aside.r;
  }
}

TEST(SceneRender, TransparentObjectsBlendWithWhatIsBehind) {
  REQUIRE_GPU(gpu);
  HeadlessWorld world;
  engine::Camera* cam = AddCamera(world, {0.0f, 0.0f, -5.0f}, {0.0f, 0.0f, 0.0f});
  AddMesh(world, "box", {0.0f, 0.0f, 1.0f}, {3.0f, 3.0f, 0.2f}, {1.0f, 0.0f, 0.0f, 1.0f}, "unlit");
  // Half opaque blue over pure red gives 0.5 * 255 = 127.5 in both channels, which is where the
  // expected 128 comes from.
  AddMesh(world, "box", {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 0.2f}, {0.0f, 0.0f, 1.0f, 0.5f}, "unlit");
  const Image img = rendertest::RenderWorld(*gpu, world);
  const glm::ivec3 both = img.Pixel(ScreenOf(*cam, {0.0f, 0.0f, 0.0f}));
  // At x = 1.2 the point is still on the red box, which reaches 1.5, and the line of sight crosses
  // the blue box's depth near x = 1, outside its half width of 0.5. This is the red without any
  // blending.
  const glm::ivec3 red = img.Pixel(ScreenOf(*cam, {1.2f, 0.0f, 1.0f}));
  EXPECT_NEAR(both.r, 128, 12);
  EXPECT_NEAR(both.b, 128, 12);
  EXPECT_GT(red.r, 240);
  EXPECT_LT(red.b, 15);
}

// Finds the capsule by its colour: it is drawn unlit and black, so a red channel under 20 marks
// its pixels.
TEST(SceneRender, CapsuleKeepsRoundEndsUnderNonUniformScale) {
  REQUIRE_GPU(gpu);
  HeadlessWorld world;
  AddCamera(world, {0.0f, 0.0f, -10.0f}, {0.0f, 0.0f, 0.0f});
  AddMesh(world, "capsule", {0.0f, 0.0f, 0.0f}, {0.5f, 2.5f, 0.5f}, {0.0f, 0.0f, 0.0f, 1.0f}, "unlit");
  const Image img = rendertest::RenderWorld(*gpu, world);
  // Bounding box of the black pixels, and widths across it.
  int minX = 1 << 30, maxX = -1, minY = 1 << 30, maxY = -1;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x)
      if (img.Pixel(x, y).r < 20) {
        // The bounds are inclusive, so the width and height below add 1.
        minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
      }
  ASSERT_GE(maxX, minX) << "capsule not drawn";
  const float w = static_cast<float>(maxX - minX + 1), h = static_cast<float>(maxY - minY + 1);
  EXPECT_NEAR(h / w, 5.0f, 0.35f) << "a 0.5 x 2.5 capsule stays 0.5 x 2.5";
  const auto widthAt = [&](int y) {
    int n = 0;
    for (int x = minX; x <= maxX; ++x) n += img.Pixel(x, y).r < 20 ? 1 : 0;
    return n;
  };
  const int middle = widthAt((minY + maxY) / 2);
  // With round ends the radius is half the width, so the full width is reached w / 2 rows from the
  // tip. Ends stretched along with the scale would still be narrowing there.
  EXPECT_NEAR(widthAt(minY + static_cast<int>(w * 0.5f)), middle, 2) << "straight sides begin one radius from the end";
  // Two rows from the other tip a round end is still narrow, while a flat one would have the full
  // width.
  EXPECT_LT(widthAt(maxY - 2), middle / 2) << "the end is round";
}

TEST(SceneRender, UnknownMeshOrMaterialIsDrawnAsABoxAndReportedOnce) {
  REQUIRE_GPU(gpu);
  HeadlessWorld world;
  engine::Camera* cam = AddCamera(world, {0.0f, 0.0f, -5.0f}, {0.0f, 0.0f, 0.0f});
  AddMesh(world, "teapot", {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 0.0f, 1.0f}, "chrome");
  // Capturing spans both frames, so an error repeated on each frame would raise the count past the
  // expected three.
  engine::LogCapture cap;
  rendertest::RenderWorld(*gpu, world);
  const Image img = rendertest::RenderWorld(*gpu, world);
  // The mesh once; the material once as a file that does not load and once as drawn lit.
  EXPECT_EQ(cap.Errors().size(), 3u);
  EXPECT_TRUE(cap.Contains("teapot"));
  EXPECT_TRUE(cap.Contains("materials/chrome.json: file not found"));
  EXPECT_TRUE(cap.Contains("unknown material \"chrome\""));
  // The point is on the front face of a unit box at the object's place, which shows that something
  // was drawn there despite the unknown names.
  EXPECT_GT(img.Pixel(ScreenOf(*cam, {0.0f, 0.0f, -0.5f})).r, 150);
}

TEST(SceneRender, ParticlesAndWorldTextAppearWhereTheyAre) {
  REQUIRE_GPU(gpu);
  HeadlessWorld world;
  engine::Camera* cam = AddCamera(world, {0.0f, 0.0f, -8.0f}, {0.0f, 0.0f, 0.0f});
  // The baseline is taken before the objects exist, with the same camera, so later differences
  // come from the particles and the texts.
  const Image empty = rendertest::RenderWorld(*gpu, world);

  engine::GameObject* fxObject = world.CreateObject("Sparkles");
  fxObject->GetTransform().SetPosition({-1.0f, 1.5f, 0.0f});
  auto* fx = fxObject->AddComponent<engine::ParticleEmitter>();
  fx->Gravity = glm::vec3(0.0f);
  fx->Speed = 0.6f;
  fx->Lifetime = 50.0f;
  fx->StartSize = fx->EndSize = 0.3f;
  fx->StartColor = {1.0f, 0.2f, 0.8f, 1.0f};
  // Drops the particles made on creation, so that the burst below uses the settings above.
  fx->Clear();
  fx->Burst(60);
  fx->Simulate(0.5f);
  engine::GameObject* textObject = world.CreateObject("Counter");
  textObject->GetTransform().SetPosition({1.0f, -1.5f, 0.0f});
  auto* text = textObject->AddComponent<engine::TextMesh>();
  text->Text = "$88";
  text->FontSize = 0.8f;
  engine::GameObject* behind = world.CreateObject("Behind");
  // The camera is at z = -8 and looks along +z, so z = -20 is behind it.
  behind->GetTransform().SetPosition({0.0f, 0.0f, -20.0f});
  behind->AddComponent<engine::TextMesh>()->Text = "never seen";

  const Image img = rendertest::RenderWorld(*gpu, world);
  rendertest::SaveForReview(img, "particles_text");
  const glm::ivec2 p(ScreenOf(*cam, {-1.0f, 1.5f, 0.0f}));
  const glm::ivec2 t(ScreenOf(*cam, {1.0f, -1.5f, 0.0f}));
  EXPECT_GT(img.CountDifferent(empty, p.x - 60, p.y - 60, p.x + 60, p.y + 60), 300) << "particles";
  EXPECT_GT(img.CountDifferent(empty, t.x - 60, t.y - 30, t.x + 60, t.y + 30), 300) << "world text";
  // Nothing else on the screen changed (the text behind the camera is not drawn).
  const int total = img.CountDifferent(empty, 0, 0, img.width, img.height);
  // One box lies above the middle of the screen and the other below it, so no pixel is counted
  // twice. The boxes are larger than those above, to take in stray particles and the full width of
  // the text.
  const int near = img.CountDifferent(empty, p.x - 90, p.y - 90, p.x + 90, p.y + 90) + img.CountDifferent(empty, t.x - 140, t.y - 70, t.x + 140, t.y + 70);
  EXPECT_EQ(total, near);
  EXPECT_LT(p.x, t.x) << "world +x is on the screen's right for a camera looking along +z";
}

// Reads the direction of the text from the shape of an L, once turned to the camera and once flat
// in the world.
TEST(SceneRender, WorldTextReadsLeftToRightFlatOrFacingTheCamera) {
  REQUIRE_GPU(gpu);
  for (bool billboard : {true, false}) {
    HeadlessWorld world;
    AddCamera(world, {0.0f, 0.0f, -6.0f}, {0.0f, 0.0f, 0.0f});
    const Image empty = rendertest::RenderWorld(*gpu, world);
    engine::GameObject* o = world.CreateObject("L");
    auto* text = o->AddComponent<engine::TextMesh>();
    text->Text = "L";
    text->FontSize = 2.0f;
    text->Billboard = billboard;
    // A visible shadow would widen the bounding box and add changed pixels to the right of the
    // stem.
    text->ShadowColor.a = 0.0f;
    const Image img = rendertest::RenderWorld(*gpu, world);
    // The L's upper half is only its stem, on the left.
    int minX = img.width, maxX = 0, minY = img.height, maxY = 0;
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x)
        if (MaxChannelDelta(img.Pixel(x, y), empty.Pixel(x, y)) > 40) {
          minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
        }
    ASSERT_LT(minX, maxX) << "billboard " << billboard;
    // The upper region starts 10 pixels above the middle, well clear of the letter's foot.
    const int midX = (minX + maxX) / 2, upper = (minY + maxY) / 2 + 10;
    const int left = img.CountDifferent(empty, minX, upper, midX, maxY + 1, 40);
    const int right = img.CountDifferent(empty, midX, upper, maxX + 1, maxY + 1, 40);
    // The added 1 keeps the check meaningful when the right half is empty: left must then still
    // exceed 10 pixels.
    EXPECT_GT(left, 10 * (right + 1)) << "billboard " << billboard << ": the text is mirrored";
  }
}

// Exactly one colour means the clear is flat, without the gradient the camera's sky has, and a
// missing camera must not be logged as an error.
TEST(SceneRender, WithoutACameraTheScreenIsClearedToTheSky) {
  REQUIRE_GPU(gpu);
  HeadlessWorld world;
  engine::LogCapture cap;
  const Image img = rendertest::RenderWorld(*gpu, world);
  EXPECT_EQ(img.DistinctColours(), 1);
  EXPECT_TRUE(cap.Errors().empty());
}

bool Reddish(glm::ivec3 c) { return c.r > c.g + 60 && c.r > c.b + 60; }

// A MeshRenderer beside a MeshFilter draws the filter's mesh in its own colour and material: a
// field-of-view sensor's fan lies on the ground in front of it, cut short by a wall.
TEST(SceneRender, AMeshFilterIsDrawnWithItsRenderersLook) {
  REQUIRE_GPU(gpu);
  HeadlessWorld world;
  // The sensor needs physics in the world to find the wall's collider.
  world.AddSubsystem(std::make_unique<engine::PhysicsWorld>());
  engine::Camera* cam = AddCamera(world, {0.0f, 9.0f, -5.0f}, {0.0f, 0.0f, 3.0f});
  AddMesh(world, "plane", {0.0f, 0.0f, 0.0f}, {30.0f, 1.0f, 30.0f}, {0.75f, 0.75f, 0.75f, 1.0f});
  engine::GameObject* sensor = world.CreateObject("Sensor");
  // Lifted slightly so that the fan does not share its depth with the ground and flicker into it.
  sensor->GetTransform().SetPosition({0.0f, 0.05f, 0.0f});
  engine::GameObject* view = world.CreateObject("View", &sensor->GetTransform());
  auto* filter = view->AddComponent<engine::MeshFilter>();
  auto* look = view->AddComponent<engine::MeshRenderer>();
  look->Color = {0.9f, 0.15f, 0.1f, 1.0f};
  look->Material = "unlit";
  auto* fov = sensor->AddComponent<Varnox::FieldOfView>();
  // The sensor writes its fan into the child's filter, and the renderer beside that filter draws
  // it.
  fov->ViewMeshFilter = filter;
  fov->ViewAngle = 60.0f;
  fov->ViewRadius = 6.0f;
  // Must be the layer given to the wall below, or the wall would not cut the fan.
  fov->SetObstacleLayers({static_cast<Varnox::Layer>(9)});
  engine::GameObject* wall = world.CreateObject("Wall");
  wall->SetLayer(9);
  wall->GetTransform().SetPosition({1.5f, 0.0f, 3.0f});
  wall->AddComponent<engine::BoxCollider>()->Size = {1.6f, 2.0f, 0.2f};
  // The world is stepped before drawing so that the sensor has built its fan; the checks on
  // ViewMesh below confirm it.
  world.Step(1.0f / 60.0f);
  world.Step(1.0f / 60.0f);
  ASSERT_NE(fov->ViewMesh(), nullptr);
  ASSERT_GT(fov->ViewMesh()->TriangleCount(), 10u);

  const Image img = rendertest::RenderWorld(*gpu, world);
  rendertest::SaveForReview(img, "mesh_filter_fan");
  const auto at = [&](glm::vec3 p) { return img.Pixel(ScreenOf(*cam, p)); };
  EXPECT_TRUE(Reddish(at({0.0f, 0.05f, 4.0f}))) << "ahead of the sensor, inside the cone";
  EXPECT_TRUE(Reddish(at({-1.2f, 0.05f, 4.5f}))) << "left of the axis, inside the cone";
  // This point is about 18 degrees off the axis and 4.7 away, so angle and reach would both allow
  // it. The line to it from the sensor meets the wall's near side at z = 2.9, x = 0.97, inside the
  // wall's 0.7 to 2.3.
  EXPECT_FALSE(Reddish(at({1.5f, 0.05f, 4.5f}))) << "behind the wall";
  // About 66 degrees off the axis but only 4.9 away, so it is the angle that rules it out.
  EXPECT_FALSE(Reddish(at({4.5f, 0.05f, 2.0f}))) << "outside the cone";
  EXPECT_FALSE(Reddish(at({0.0f, 0.05f, -1.5f}))) << "behind the sensor";
  // Straight ahead but 7 away, past the radius of 6.
  EXPECT_FALSE(Reddish(at({0.0f, 0.05f, 7.0f}))) << "beyond its reach";
}

// Particles marked AboveUi are drawn with the UI: at its particle layer, over what the UI drew
// before it (a panel's dimmed backdrop) and under what it draws after (the panel's buttons); with
// no layer shown, over the whole UI.
TEST(SceneRender, ParticlesAboveTheUiSitAtItsParticleLayer) {
  REQUIRE_GPU(gpu);
  for (const bool layer : {true, false}) {
    HeadlessWorld world;
    world.GetInput().screen = {rendertest::kWidth, rendertest::kHeight, 160.0f};
    AddCamera(world, {0.0f, 0.0f, -8.0f}, {0.0f, 0.0f, 0.0f});
    engine::GameObject* canvas = world.CreateObject("Canvas");
    // One canvas unit is one pixel in this mode, so the 60 unit button reaches 30 pixels from the
    // middle whatever the window's size.
    canvas->AddComponent<engine::Canvas>()->ScaleMode = engine::CanvasScaleMode::ConstantPixelSize;
    const auto element = [&](const char* name, glm::vec2 size) {
      engine::GameObject* o = world.CreateObject(name, &canvas->GetTransform());
      auto* rt = o->AddComponent<engine::RectTransform>();
      rt->SizeDelta = size;
      return o;
    };
    auto* backdrop = element("Backdrop", {2000.0f, 2000.0f})->AddComponent<engine::Image>();
    backdrop->Color = {0.1f, 0.1f, 0.1f, 1.0f};
    // The place in the creation order matters: after the backdrop and before the button, so that
    // the particles land between the two.
    if (layer) element("Confetti", {2000.0f, 2000.0f})->AddComponent<engine::ParticleLayer>();
    element("Button", {60.0f, 60.0f})->AddComponent<engine::Image>()->Color = {1.0f, 1.0f, 1.0f, 1.0f};
    engine::GameObject* fxObject = world.CreateObject("Confetti");
    auto* fx = fxObject->AddComponent<engine::ParticleEmitter>();
    fx->AboveUi = true;
    fx->Gravity = glm::vec3(0.0f);
    // With no speed and no gravity the particle stays at the origin, in the middle of the view.
    fx->Speed = 0.0f;
    fx->Lifetime = 50.0f;
    fx->StartSize = fx->EndSize = 3.0f;  // one square covering the middle of the screen
    fx->StartColor = {1.0f, 0.1f, 0.1f, 1.0f};
    fx->EndColor = {1.0f, 0.1f, 0.1f, 1.0f};
    fx->Clear();
    fx->Burst(1);
    fx->Simulate(0.01f);
    const Image img = rendertest::RenderWorld(*gpu, world);
    const glm::ivec2 mid(img.width / 2, img.height / 2);
    // 80 pixels to the side is past the button's 30 but still on the particle. Red tells them
    // apart, as the backdrop's is about 25.
    EXPECT_GT(img.Pixel(mid.x + 80, mid.y).x, 200) << "the particle is over the backdrop";
    if (layer) {
      // Green separates the white button, at 255, from the red particle, at about 25.
      EXPECT_GT(img.Pixel(mid).y, 200) << "and under the button drawn after the layer";
    } else {
      EXPECT_LT(img.Pixel(mid).y, 100) << "without a layer it is over the whole UI";
    }
  }
}

}  // namespace
