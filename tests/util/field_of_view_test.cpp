// The field-of-view sensor: the fan's rays and edge searches against real physics, the target
// search with its events, the empty fan for a cone with no rays, and the layers from a scene.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "test_world.h"
#include "engine/core/log.h"
#include "engine/graphics/mesh_filter.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/world.h"
#include "engine/serial/object_template.h"
#include "engine/time/time.h"
#include "util/field_of_view.h"

namespace {

using Varnox::FieldOfView;
using Varnox::Layer;

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kObstacleLayer = 9;
constexpr int kTargetLayer = 10;

// A sensor at the origin with its fan on a child "View"; obstacles on layer 9, targets on 10.
struct Rig {
  // Members are initialised in the order they are declared, and the order matters: physics, sensor
  // and view need world, view takes sensor as its parent, and filter is added to view. As a child,
  // the view object inherits the sensor's yaw.
  testutil::TestWorld world;
  engine::PhysicsWorld& physics = world.AddSubsystem(std::make_unique<engine::PhysicsWorld>());
  engine::GameObject* sensor = world.CreateObject("Sensor");
  engine::GameObject* view = world.CreateObject("View", &sensor->GetTransform());
  engine::MeshFilter* filter = view->AddComponent<engine::MeshFilter>();
  FieldOfView* fov = nullptr;

  // A positive yaw turns the sensor from +z towards +x, so 90 makes it look along +x. View angle,
  // range and resolution keep their defaults; tests that set none of them count on 60 degrees, 6
  // units and one ray per degree.
  explicit Rig(float yawDegrees = 0.0f) {
    sensor->GetTransform().SetLocalRotation(glm::angleAxis(glm::radians(yawDegrees), glm::vec3(0, 1, 0)));
    fov = sensor->AddComponent<FieldOfView>();
    fov->ViewMeshFilter = filter;
    fov->SetObstacleLayers({static_cast<Layer>(kObstacleLayer)});
    fov->SetTargetLayers({static_cast<Layer>(kTargetLayer)});
  }

  // A wall of boxes on the obstacle layer: x from x0 to x1 at depth z (0.2 thick, 2 high).
  engine::GameObject* Wall(const std::string& name, float x0, float x1, float z) {
    engine::GameObject* o = world.CreateObject(name);
    o->SetLayer(kObstacleLayer);
    // For x0 = 0.5, x1 = 6 and z = 3 the centre is at x 3.25 and the width is 5.5. The faces lie
    // at z 2.9 and 3.1, and y runs from -1 to 1, so the flat fan at height 0 meets the wall.
    o->GetTransform().SetPosition({(x0 + x1) / 2.0f, 0.0f, z});
    o->AddComponent<engine::BoxCollider>()->Size = {x1 - x0, 2.0f, 0.2f};
    return o;
  }

  engine::GameObject* Target(const std::string& name, glm::vec3 pos) {
    engine::GameObject* o = world.CreateObject(name);
    o->SetLayer(kTargetLayer);
    o->GetTransform().SetPosition(pos);
    // The radius matters near the end of the range: a target centred 6.5 away still has its near
    // side at 6.2, beyond the range of 6.
    o->AddComponent<engine::SphereCollider>()->Radius = 0.3f;
    return o;
  }

  void Frames(int n = 1) {
    for (int i = 0; i < n; ++i) world.Step(kFrame);
  }
  // Rounds to the nearest frame, so that float error in the division cannot drop one: 0.35 s gives
  // 21 frames and 0.25 s gives 15.
  void Seconds(float s) { Frames(static_cast<int>(std::lround(s / kFrame))); }

  // The filter must already hold a mesh, so the tests run at least one frame before they call this
  // or Outline().
  [[nodiscard]] const engine::Mesh& Mesh() const { return *filter->GetMesh(); }
  // Outline points of the fan in the view object's space (vertex 0, the origin, left out).
  [[nodiscard]] std::vector<glm::vec3> Outline() const {
    const auto& v = Mesh().Vertices();
    // An empty mesh has no vertex 0 to skip, and begin() + 1 would lie past its end.
    return v.empty() ? std::vector<glm::vec3>{} : std::vector<glm::vec3>(v.begin() + 1, v.end());
  }
};

// The step count is the angle times the resolution, rounded, and one more ray closes the fan: 60 x
// 0.5 = 30 steps make 31 rays. A product that is negative, NaN or rounds to zero gives an empty
// mesh instead.
TEST(FieldOfView, OpenConeIsAFullSectorOfStepCountPlusOneRays) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float viewAngle, resolution, yaw;
    int rays;  // 0: no rays, an empty mesh
  } const cases[] = {
      {60, 1, 0, 61},    {60, 1, 90, 61},  {60, 0.5f, 0, 31},
      {5, 0.5f, 0, 3},   // 2.5 rounds to the even 2
      {7, 0.5f, 0, 5},   // 3.5 rounds to the even 4
      {0.4f, 1, 0, 0},   // rounds to 0
      {60, 0, 0, 0},     {-10, 1, 0, 0}, {nan, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "angle " << c.viewAngle << " x " << c.resolution << ", yaw " << c.yaw);
    Rig rig(c.yaw);
    rig.fov->ViewAngle = c.viewAngle;
    rig.fov->MeshResolution = c.resolution;
    rig.Frames();
    EXPECT_EQ(rig.fov->LastRayCount(), c.rays) << "no edge search in an open field";
    const engine::Mesh& mesh = rig.Mesh();
    EXPECT_EQ(mesh.Name, "View Mesh");
    if (c.rays == 0) {
      EXPECT_EQ(mesh.VertexCount(), 0u);
      EXPECT_EQ(mesh.TriangleCount(), 0u);
      continue;
    }
    // The fan has the origin plus one outline point per ray, and a triangle between neighbouring
    // points: 61 rays make 62 vertices and 60 triangles.
    ASSERT_EQ(mesh.VertexCount(), static_cast<size_t>(c.rays) + 1);
    ASSERT_EQ(mesh.TriangleCount(), static_cast<size_t>(c.rays) - 1);
    EXPECT_EQ(mesh.Vertices()[0], glm::vec3(0.0f));
    const std::vector<glm::vec3> outline = rig.Outline();
    // Dividing by the rounded step count keeps the rays spread over the whole angle: 5 degrees in
    // 2 steps puts them at -2.5, 0 and +2.5. Cases without rays have left the loop by now, so the
    // divisor is at least 2.
    const float step = c.viewAngle / static_cast<float>(c.rays - 1);
    for (size_t k = 0; k < outline.size(); ++k) {
      // In the view object's own space the cone is centred on +z whatever the yaw.
      const float angle = glm::degrees(std::atan2(outline[k].x, outline[k].z));
      EXPECT_NEAR(angle, -c.viewAngle / 2 + step * static_cast<float>(k), 1e-3f) << "ray " << k;
      EXPECT_NEAR(glm::length(outline[k]), 6.0f, 1e-4f);
      EXPECT_NEAR(outline[k].y, 0.0f, 1e-5f);
    }
    const auto& tri = mesh.Triangles();
    // Triangles share vertex 0 and join neighbouring points in order of rising angle. This winding
    // gives the normals their +y direction; swapping two indices would turn the fan face down.
    EXPECT_EQ((std::vector<uint32_t>(tri.begin(), tri.begin() + 6)), (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));
    for (const glm::vec3& n : mesh.Normals()) EXPECT_NEAR(n.y, 1.0f, 1e-5f) << "the fan faces up";
  }
}

TEST(FieldOfView, RaysFollowTheViewObjectsYawInWorldSpace) {
  Rig rig(90.0f);
  rig.Frames();
  const auto& v = rig.Mesh().Vertices();
  // Ray k is vertex k + 1, because the origin comes first. Vertex 31 is therefore ray 30, at -30 +
  // 30 = 0 degrees.
  ASSERT_EQ(v.size(), 62u);
  // The middle ray runs along world +x; its end, taken back to world space, is 6 units out.
  const glm::vec3 middle = rig.view->GetTransform().TransformPoint(v[31]);
  EXPECT_NEAR(middle.x, 6.0f, 1e-4f);
  EXPECT_NEAR(middle.z, 0.0f, 1e-4f);
  EXPECT_NEAR(rig.fov->DirectionFromAngle(0.0f, false).x, 1.0f, 1e-6f) << "own yaw added";
  EXPECT_NEAR(rig.fov->DirectionFromAngle(0.0f, true).z, 1.0f, 1e-6f) << "global angle as given";
  EXPECT_NEAR(rig.fov->DirectionFromAngle(-90.0f, true).x, -1.0f, 1e-6f);
}

TEST(FieldOfView, ViewObjectIsFlattenedToATurnAboutTheVertical) {
  Rig rig;
  rig.view->GetTransform().SetRotation(glm::quat(glm::radians(glm::vec3(25.0f, 40.0f, 10.0f))));
  rig.Frames();
  const glm::quat q = rig.view->GetTransform().Rotation();
  // A quaternion for a turn about y has no x or z part. The length check below keeps an all-zero
  // quaternion from passing as one.
  EXPECT_NEAR(q.x, 0.0f, 1e-6f);
  EXPECT_NEAR(q.z, 0.0f, 1e-6f);
  EXPECT_NEAR(glm::length(q), 1.0f, 1e-5f);
  for (const glm::vec3& p : rig.Outline()) EXPECT_NEAR(p.y, 0.0f, 1e-4f) << "the fan stays flat";
}

// Walls in front of the sensor (it looks along +z, rays from -30 to +30 degrees).
TEST(FieldOfView, EveryDisagreementBetweenNeighbouringRaysRunsOneEdgeSearch) {
  struct Case {
    const char* name;
    int iterations;
    int edgeSearches;
    std::function<void(Rig&)> build;
  };
  const Case cases[] = {
      // Rays from about +10 degrees hit, the rest miss: one search at the boundary.
      {"wall over the right half", 5, 1, [](Rig& r) { r.Wall("wall", 0.5f, 6.0f, 3.0f); }},
      {"wall over the right half, no bisection", 0, 1, [](Rig& r) { r.Wall("wall", 0.5f, 6.0f, 3.0f); }},
      // Every ray hits; neighbours at nearly the same distance never count as an edge, but the
      // step from the near wall to the far one does.
      {"near wall then far wall", 5, 1,
       [](Rig& r) {
         // The ray at +8 degrees hits the near wall about 1.41 away, while the one at +9 passes
         // its end and hits the far wall about 3.95 away. Both hit, so it is the jump in distance
         // that makes the edge.
         r.Wall("near", -6.0f, 0.2f, 1.5f);
         r.Wall("far", 0.2f, 6.0f, 4.0f);
       }},
      {"wall across the whole cone", 5, 0, [](Rig& r) { r.Wall("wall", -6.0f, 6.0f, 3.0f); }},
      {"wall on another layer", 5, 0,
       [](Rig& r) { r.Wall("wall", 0.5f, 6.0f, 3.0f)->SetLayer(kObstacleLayer + 1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    rig.fov->EdgeResolveIterations = c.iterations;
    c.build(rig);
    rig.Frames();
    // Each step of an edge search casts one more ray: one search of five steps gives 61 + 5 = 66.
    // With zero iterations the search adds nothing.
    EXPECT_EQ(rig.fov->LastRayCount(), 61 + c.edgeSearches * c.iterations);
    // The subtraction is unsigned: an outline of fewer than 61 points would wrap to a huge number
    // and fail in either branch below.
    const size_t extra = rig.Outline().size() - 61;
    if (c.iterations == 0 || c.edgeSearches == 0) {
      EXPECT_EQ(extra, 0u) << "no edge points";
    } else {
      // A search adds at most two points, one for each side of the edge. A side that was not found
      // adds none, so one point is accepted as well.
      EXPECT_GE(extra, 1u);
      EXPECT_LE(extra, 2u * static_cast<size_t>(c.edgeSearches));
    }
  }
}

TEST(FieldOfView, EdgeSearchPutsOutlinePointsOnTheObstaclesEdge) {
  Rig rig;
  rig.Wall("wall", 0.5f, 6.0f, 3.0f);
  rig.Frames();
  const std::vector<glm::vec3> outline = rig.Outline();
  ASSERT_EQ(outline.size(), 63u) << "both sides of the edge found";
  // The ray at +9 degrees misses and the one at +10 hits; the two edge points come between
  // them, in order: the miss side at full range, then the hit side on the wall's end.
  const size_t miss9 = 30 + 9;
  // Before any edge points, ray k stands at k - 30 degrees, so +9 is index 39. The edge points
  // follow it at 40 and 41, which moves the +10 ray to 42.
  const glm::vec3 a = outline[miss9 + 1];
  const glm::vec3 b = outline[miss9 + 2];
  EXPECT_NEAR(glm::length(a), 6.0f, 1e-3f);
  // Seen from the origin, the wall's end at x 0.5 spans about 9.16 degrees (its back corner, z
  // 3.1) to 9.78 degrees (its front corner, z 2.9). The last hit of the search falls on this end
  // face, so x is fixed while z may be anywhere between the corners.
  EXPECT_NEAR(b.x, 0.5f, 0.01f) << "at the wall's end";
  EXPECT_GE(b.z, 2.9f - 1e-3f);
  EXPECT_LE(b.z, 3.1f + 1e-3f);
  const float angleA = glm::degrees(std::atan2(a.x, a.z));
  const float angleB = glm::degrees(std::atan2(b.x, b.z));
  EXPECT_GT(angleA, 9.0f);
  EXPECT_LT(angleA, angleB);
  EXPECT_LT(angleB, 10.0f);
}

TEST(FieldOfView, FindEdgeLeavesASideThatNeverMovedAtTheOrigin) {
  Rig rig;
  rig.Wall("wall", -6.0f, 6.0f, 3.0f);
  rig.Frames();
  // Both casts hit the same wall: every bisection lands on the near side.
  const Varnox::ViewCastInfo lo = rig.fov->ViewCast(-5.0f);
  const Varnox::ViewCastInfo hi = rig.fov->ViewCast(5.0f);
  ASSERT_TRUE(lo.IsHit && hi.IsHit);
  const Varnox::EdgeInfo edge = rig.fov->FindEdge(lo, hi);
  // Rays between -5 and +5 degrees meet the front face at z 2.9, 2.90 to 2.91 away. They agree
  // with the near side, so only PointA moves and PointB keeps its zero start value.
  EXPECT_NEAR(edge.PointA.z, 2.9f, 1e-3f);
  EXPECT_EQ(edge.PointB, glm::vec3(0.0f));
  // Nothing stands behind the sensor. A miss still reports a usable point, at full range along the
  // ray, with the range as its distance.
  const Varnox::ViewCastInfo miss = rig.fov->ViewCast(180.0f);
  EXPECT_FALSE(miss.IsHit);
  EXPECT_NEAR(miss.Point.z, -6.0f, 1e-4f);
  EXPECT_FLOAT_EQ(miss.Distance, 6.0f);
  EXPECT_FLOAT_EQ(miss.Angle, 180.0f);
}

// The angle is measured in three dimensions and must be less than half the view angle. The target
// at (1.49, 0, 2.6) is 29.8 degrees off and is seen at 60; the one at (3, 0, 3) is exactly 45 off
// and is not seen at 90. Height counts too: (0, 3, 3) is 45 degrees off although it lies straight
// ahead on the ground plane.
TEST(FieldOfView, TargetIsSeenOnlyStrictlyInsideTheConeInRangeAndUnhidden) {
  struct Case {
    const char* name;
    float viewAngle;
    glm::vec3 position;
    bool wall;
    bool seen;
  } const cases[] = {
      {"straight ahead", 60, {0, 0, 3}, false, true},
      {"just inside the edge", 60, {1.49f, 0, 2.6f}, false, true},
      {"exactly at half of 90 degrees", 90, {3, 0, 3}, false, false},
      {"exactly at half of 180 degrees", 180, {3, 0, 0}, false, false},
      {"above the cone (45 degrees up)", 60, {0, 3, 3}, false, false},
      {"behind", 60, {0, 0, -3}, false, false},
      {"out of range", 60, {0, 0, 6.5f}, false, false},
      {"behind a wall", 60, {0, 0, 4}, true, false},
      {"in front of a wall", 60, {0, 0, 2}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    rig.fov->ViewAngle = c.viewAngle;
    engine::GameObject* target = rig.Target("target", c.position);
    if (c.wall) rig.Wall("wall", -2.0f, 2.0f, 3.0f);
    rig.Frames();
    // Called directly, because a single frame ends long before the first timed search.
    rig.fov->FindVisibleTargets();
    EXPECT_EQ(rig.fov->VisibleTargets.size(), c.seen ? 1u : 0u);
    if (c.seen && !rig.fov->VisibleTargets.empty()) {
      EXPECT_EQ(rig.fov->VisibleTargets[0].Get(), target);
    }
  }
}

TEST(FieldOfView, SearchEveryFifthOfASecondRaisesEnterAndExitOncePerChange) {
  Rig rig;
  std::vector<std::string> events;
  rig.fov->TargetEnter.Add([&](engine::GameObject* o) { events.push_back("enter " + o->Name()); });
  rig.fov->TargetExit.Add([&](engine::GameObject* o) { events.push_back("exit " + o->Name()); });
  engine::GameObject* a = rig.Target("A", {0, 0, 3});
  // Two colliders on one object still make one target.
  a->AddComponent<engine::SphereCollider>()->Center = {0, 0.2f, 0};
  // B starts behind the sensor, so the first searches must report A alone.
  engine::GameObject* b = rig.Target("B", {0, 0, -3});

  rig.Seconds(0.15f);
  EXPECT_TRUE(events.empty()) << "the first search comes 0.2 s after the start";
  // The clock goes from 0.15 s to 1.15 s, which takes in the searches at 0.2, 0.4, 0.6, 0.8 and
  // 1.0 s.
  rig.Seconds(1.0f);
  EXPECT_EQ(events, (std::vector<std::string>{"enter A"})) << "seen over five searches, entered once";

  b->GetTransform().SetPosition({0.5f, 0, 2});
  // Twice the search interval, so at least one search follows the move wherever in the interval it
  // fell.
  rig.Seconds(0.4f);
  ASSERT_EQ(rig.fov->VisibleTargets.size(), 2u);
  EXPECT_EQ(rig.fov->VisibleTargets[0].Get(), a) << "the old one stays first";
  EXPECT_EQ(rig.fov->VisibleTargets[1].Get(), b);

  a->GetTransform().SetPosition({0, 0, -3});
  rig.Seconds(1.0f);
  EXPECT_EQ(events, (std::vector<std::string>{"enter A", "enter B", "exit A"}));
  ASSERT_EQ(rig.fov->VisibleTargets.size(), 1u);
  EXPECT_EQ(rig.fov->VisibleTargets[0].Get(), b);

  // A destroyed target leaves the list; there is no object left to pass to TargetExit.
  rig.world.Destroy(b);
  rig.Seconds(0.4f);
  EXPECT_TRUE(rig.fov->VisibleTargets.empty());
  // The three earlier events are still the only ones: the list drops B without raising an exit.
  EXPECT_EQ(events.size(), 3u);
}

// At half speed 21 frames make 0.175 s of game time, short of the first search, though 0.35 s of
// real time have passed. Six more frames bring it to 0.225 s. A search timed by the real clock
// would have raised the event before the first check.
TEST(FieldOfView, SearchesFollowGameTime) {
  Rig rig;
  int enters = 0;
  rig.fov->TargetEnter.Add([&](engine::GameObject*) { ++enters; });
  rig.Target("A", {0, 0, 3});
  rig.world.GetTime().SetTimeScale(0.5f);
  rig.Seconds(0.35f);  // 0.175 s of game time
  EXPECT_EQ(enters, 0);
  rig.Seconds(0.1f);
  EXPECT_EQ(enters, 1);
  rig.world.GetTime().SetTimeScale(1.0f);
}

TEST(FieldOfView, DisablingHidesTheFanAndEnablingBringsItAndTheSearchesBack) {
  Rig rig;
  rig.Frames();
  rig.fov->SetEnabled(false);
  EXPECT_FALSE(rig.view->ActiveSelf());
  // Placed in plain view, so an empty list after 0.5 s can only mean that no search ran.
  rig.Target("A", {0, 0, 3});
  rig.Seconds(0.5f);
  EXPECT_TRUE(rig.fov->VisibleTargets.empty()) << "no searches while disabled";
  rig.fov->SetEnabled(true);
  EXPECT_TRUE(rig.view->ActiveSelf());
  // Slightly longer than one interval, which leaves room for a single search after the sensor is
  // enabled again.
  rig.Seconds(0.25f);
  EXPECT_EQ(rig.fov->VisibleTargets.size(), 1u);
}

TEST(FieldOfView, LayersComeFromTheSceneAndAWrongLayerIsALoadError) {
  testutil::TestWorld world;
  // Layers are given as plain numbers, and ViewMeshFilter names the child object whose MeshFilter
  // the sensor draws into. The reference must resolve although the child comes after the component
  // in the text.
  const std::string text = R"({"name": "Sensor", "components": [{"type": "FieldOfView", "fields": {
      "ViewAngle": 90, "ObstacleLayers": [9], "TargetLayers": [10, 11], "ViewMeshFilter": "View"}}],
      "children": [{"name": "View", "components": [{"type": "MeshFilter"}]}]})";
  std::string error;
  auto tpl = engine::ObjectTemplate::Parse(text, "sensor.json", testutil::AllTypes(), nullptr, error);
  ASSERT_TRUE(tpl) << error;
  engine::GameObject* obj = tpl->Instantiate(world);
  ASSERT_TRUE(obj);
  const FieldOfView* fov = obj->GetComponent<FieldOfView>();
  EXPECT_EQ(fov->ViewAngle, 90.0f);
  EXPECT_EQ(fov->ObstacleLayers(), (std::vector<Layer>{static_cast<Layer>(9)}));
  EXPECT_EQ(fov->TargetLayers(), (std::vector<Layer>{static_cast<Layer>(10), static_cast<Layer>(11)}));
  EXPECT_TRUE(fov->ViewMeshFilter.Get());

  // One wrong entry refuses the whole template, even though layer 10 beside it is valid. The
  // message gives the file, the field and the entry's index counted from 0, so 40 is
  // TargetLayers[1].
  const std::string bad = R"({"name": "Sensor", "components": [{"type": "FieldOfView", "fields": {
      "TargetLayers": [10, 40]}}]})";
  EXPECT_FALSE(engine::ObjectTemplate::Parse(bad, "bad_sensor.json", testutil::AllTypes(), nullptr, error));
  EXPECT_NE(error.find("bad_sensor.json"), std::string::npos) << error;
  EXPECT_NE(error.find("TargetLayers[1]: layer 40"), std::string::npos) << error;
}

TEST(Mesh, RefusesTrianglesThatDoNotFitItsVertices) {
  engine::Mesh mesh("m");
  const std::vector<glm::vec3> v = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
  mesh.SetVertices(v);
  engine::LogCapture cap;
  // Two indices do not make a whole triangle. The next call has three, but index 3 is past the
  // last of the three vertices. Each refusal logs one error and leaves the mesh without triangles.
  mesh.SetTriangles(std::vector<uint32_t>{0, 1});
  EXPECT_EQ(mesh.TriangleCount(), 0u);
  mesh.SetTriangles(std::vector<uint32_t>{0, 1, 3});
  EXPECT_EQ(mesh.TriangleCount(), 0u);
  EXPECT_EQ(cap.Errors().size(), 2u);
  // Origin, +z, +x is the same winding as the fan's: the cross product of the edges (0, 0, 1) and
  // (1, 0, 0) is (0, 1, 0), so the normal points up.
  mesh.SetTriangles(std::vector<uint32_t>{0, 1, 2});
  mesh.RecalculateNormals();
  ASSERT_EQ(mesh.Normals().size(), 3u);
  EXPECT_NEAR(mesh.Normals()[0].y, 1.0f, 1e-6f);
  // Keeps only vertices 0 and 1, so the stored triangle's index 2 no longer has a vertex.
  mesh.SetVertices(std::span<const glm::vec3>(v.data(), 2));
  EXPECT_EQ(mesh.TriangleCount(), 0u) << "a triangle past the new vertices is dropped";
  // Clear empties the geometry but leaves the name.
  mesh.Clear();
  EXPECT_EQ(mesh.VertexCount(), 0u);
  EXPECT_EQ(mesh.Name, "m");
}

}  // namespace
