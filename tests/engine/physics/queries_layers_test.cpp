// Ray casts and sphere overlaps with layer masks, the layer collision matrix, and the facade on
// the current World.
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "test_world.h"
#include "engine/physics/physics.h"
#include "physics_test_helpers.h"

namespace {

using physics_test::Body;
using physics_test::Recorder;
using physics_test::Scene;

// Layer 31 lands on the sign bit, so that mask is a negative int but still selects exactly one
// layer.
constexpr int Bit(int layer) { return 1 << layer; }

// Along +z: a layer-3 box at 5, a layer-5 box at 10, a layer-31 box at 15.
struct Corridor {
  Scene s;
  engine::GameObject* near = s.Box("near", {0, 0, 5}, {1, 1, 1});
  engine::GameObject* mid = s.Box("mid", {0, 0, 10}, {1, 1, 1}, Body::Kinematic);
  engine::GameObject* far = s.Box("far", {0, 0, 15}, {1, 1, 1});
  Corridor() {
    near->SetLayer(3);
    mid->SetLayer(5);
    far->SetLayer(31);
  }
};

TEST(Raycast, LayerMaskChoosesWhatTheRayCanHit) {
  Corridor c;
  struct Case {
    int mask;
    const char* expected;  // null: no hit
    float distance;
  };
  // Each distance is the box's centre less half its 1 m depth: 10 - 0.5 = 9.5 for mid. With bits 5
  // and 31 both set, mid wins over far because it is nearer.
  const Case cases[] = {
      {engine::kAllLayers, "near", 4.5f}, {Bit(5), "mid", 9.5f},         {Bit(5) | Bit(31), "mid", 9.5f},
      {Bit(31), "far", 14.5f},            {0, nullptr, 0.0f},            {Bit(4), nullptr, 0.0f},
  };
  for (const Case& k : cases) {
    engine::RaycastHit hit;
    // The direction has length 2, while the expected distances are in world units, so its length
    // must not scale the result: near is still 4.5 away, not 2.25.
    const bool got = c.s.physics.Raycast({0, 0, 0}, {0, 0, 2}, 100.0f, k.mask, hit);
    ASSERT_EQ(got, k.expected != nullptr) << "mask " << k.mask;
    if (!got) continue;
    EXPECT_EQ(hit.collider->Object().Name(), k.expected) << "mask " << k.mask;
    EXPECT_NEAR(hit.distance, k.distance, 1e-3f);
    EXPECT_NEAR(hit.point.z, k.distance, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
  }
  engine::RaycastHit hit;
  ASSERT_TRUE(c.s.physics.Raycast({0, 0, 0}, {0, 0, 1}, 100.0f, Bit(5), hit));
  EXPECT_EQ(hit.rigidbody, c.mid->GetComponent<engine::Rigidbody>());
  EXPECT_FALSE(c.s.physics.Raycast({0, 0, 0}, {0, 0, 1}, 4.0f, engine::kAllLayers, hit)) << "too short";
  EXPECT_FALSE(c.s.physics.Raycast({0, 0, 0}, {0, 0, 0}, 100.0f, engine::kAllLayers, hit)) << "no direction";
  // NaN in the origin, the direction or the length must give a plain miss, whereas an infinite
  // length is accepted and still finds a box.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  EXPECT_FALSE(c.s.physics.Raycast({nan, 0, 0}, {0, 0, 1}, 100.0f, engine::kAllLayers, hit));
  EXPECT_FALSE(c.s.physics.Raycast({0, 0, 0}, {0, nan, 1}, 100.0f, engine::kAllLayers, hit));
  EXPECT_FALSE(c.s.physics.Raycast({0, 0, 0}, {0, 0, 1}, nan, engine::kAllLayers, hit));
  EXPECT_TRUE(c.s.physics.Raycast({0, 0, 0}, {0, 0, 1}, inf, engine::kAllLayers, hit)) << "endless means far";
}

// No step runs between the move and the second ray, so the query itself has to pick up the new
// transform. The first ray makes sure the wall has already been seen at its old place.
TEST(Raycast, SeesCollidersMovedSinceTheLastStepAndScaledShapes) {
  Scene s;
  auto* wall = s.Box("wall", {0, 0, 5}, {1, 1, 1});
  engine::RaycastHit hit;
  ASSERT_TRUE(s.physics.Raycast({0, 0, 0}, {0, 0, 1}, 100.0f, engine::kAllLayers, hit));
  wall->GetTransform().SetLocalPosition({0, 0, 8});
  wall->GetTransform().SetLocalScale({1, 1, 4});
  ASSERT_TRUE(s.physics.Raycast({0, 0, 0}, {0, 0, 1}, 100.0f, engine::kAllLayers, hit));
  EXPECT_NEAR(hit.distance, 6.0f, 1e-3f) << "moved to 8 and four times as deep";
}

// Colliders whose transforms have not moved since the last sync are not posed again: every way a
// collider's world pose can change after a sync must still reach the queries and the next step.
TEST(Raycast, SeesEveryKindOfMoveAfterASync) {
  struct Case {
    const char* what;
    std::function<void(Scene&, engine::GameObject& holder, engine::GameObject& wall, engine::GameObject& door)> move;
    float wallDistance;  // along +z from the origin
    float doorDistance;  // along +x from the origin
  };
  // Unmoved, wall and door both have their near face at 5 - 0.5 = 4.5. Reparenting with false
  // keeps the local offset of 5, so under an object at 10 the face sits at 10 + 5 - 0.5 = 14.5.
  const Case cases[] = {
      {"nothing moves", [](Scene&, auto&, auto&, auto&) {}, 4.5f, 4.5f},
      {"the parent moves", [](Scene&, auto& h, auto&, auto&) { h.GetTransform().SetLocalPosition({0, 0, 3}); }, 7.5f, 4.5f},
      {"the wall changes parents",
       [](Scene& s, auto&, auto& w, auto&) { w.GetTransform().SetParent(&s.Object("far", {0, 0, 10})->GetTransform(), false); },
       14.5f, 4.5f},
      {"the collider's centre moves",
       [](Scene&, auto&, auto& w, auto&) { w.template GetComponent<engine::BoxCollider>()->Center = {0, 0, 2}; }, 6.5f, 4.5f},
      {"moved, read and moved again",
       [](Scene&, auto&, auto& w, auto&) {
         // Reading the matrix between the two writes must not hide the second one: the ray has to
         // see 9 - 0.5 = 8.5, not 5.5.
         w.GetTransform().SetLocalPosition({0, 0, 6});
         (void)w.GetTransform().LocalToWorld();
         w.GetTransform().SetLocalPosition({0, 0, 9});
       },
       8.5f, 4.5f},
      {"moved away and back",
       [](Scene& s, auto&, auto& w, auto&) {
         // The step syncs the wall at 20, so going back to 5 is a real change even though it
         // matches the first pose.
         w.GetTransform().SetLocalPosition({0, 0, 20});
         s.Steps(1);
         w.GetTransform().SetLocalPosition({0, 0, 5});
       },
       4.5f, 4.5f},
      {"a kinematic body moved by code", [](Scene&, auto&, auto&, auto& d) { d.GetTransform().SetPosition({7, 0, 0}); }, 4.5f, 6.5f},
  };
  for (const Case& k : cases) {
    for (const bool stepFirst : {false, true}) {
      Scene s;
      engine::GameObject* holder = s.Object("holder", {0, 0, 0});
      engine::GameObject* wall = s.Box("wall", {0, 0, 5}, {1, 1, 1}, Body::None, false, &holder->GetTransform());
      engine::GameObject* door = s.Box("door", {5, 0, 0}, {1, 1, 1}, Body::Kinematic);
      engine::RaycastHit hit;
      // This ray and the two steps sync both colliders first; without them the move would be part
      // of the first sync and the case would prove nothing.
      ASSERT_TRUE(s.physics.Raycast({0, 0, 0}, {0, 0, 1}, 100.0f, engine::kAllLayers, hit));
      s.Steps(2);
      k.move(s, *holder, *wall, *door);
      if (stepFirst) s.Steps(1);
      ASSERT_TRUE(s.physics.Raycast({0, 0, 0}, {0, 0, 1}, 100.0f, engine::kAllLayers, hit)) << k.what;
      EXPECT_NEAR(hit.distance, k.wallDistance, 1e-3f) << k.what << (stepFirst ? ", after a step" : "");
      ASSERT_TRUE(s.physics.Raycast({0, 0, 0}, {1, 0, 0}, 100.0f, engine::kAllLayers, hit)) << k.what;
      EXPECT_NEAR(hit.distance, k.doorDistance, 1e-3f) << k.what << (stepFirst ? ", after a step" : "");
    }
  }
}

// Each expected distance is 10 minus the shape's scaled half extent along the ray. A capsule's
// Height of 4 includes its caps, giving 10 - 2 = 8 along the axis; a cross scale of 3 turns its
// radius of 0.5 into 1.5, giving 8.5. The sphere uses its largest scale, 2, in every direction, so
// the ray along x also stops at 8. A negative scale counts by its size: 10 - 3 / 2 = 8.5.
TEST(Raycast, ShapesTakeTheirSizeFromFieldsAndScale) {
  struct Case {
    const char* name;
    glm::vec3 scale;
    glm::vec3 rayDirection;  // towards the shape at the origin, from 10 m away
    float expectedDistance;
  };
  auto capsule = [](Scene& s, int axis) {
    auto* o = s.Object("shape", {0, 0, 0});
    auto* c = o->AddComponent<engine::CapsuleCollider>();
    c->Radius = 0.5f;
    c->Height = 4.0f;
    c->Direction = axis;
    return o;
  };
  auto sphere = [](Scene& s, int) { return s.Sphere("shape", {0, 0, 0}, 1.0f); };
  auto box = [](Scene& s, int) { return s.Box("shape", {0, 0, 0}, {1, 2, 3}); };
  struct Shape {
    std::function<engine::GameObject*(Scene&, int)> make;
    int axis;
    Case c;
  };
  const Shape shapes[] = {
      {capsule, 1, {"CapsuleYAlongAxis", {1, 1, 1}, {0, -1, 0}, 8.0f}},
      {capsule, 1, {"CapsuleYAcross", {1, 1, 1}, {-1, 0, 0}, 9.5f}},
      {capsule, 0, {"CapsuleXAlongAxis", {1, 1, 1}, {-1, 0, 0}, 8.0f}},
      {capsule, 2, {"CapsuleZScaledAlong", {1, 1, 2}, {0, 0, -1}, 6.0f}},
      {capsule, 1, {"CapsuleYScaledAcross", {3, 1, 1}, {0, 0, -1}, 8.5f}},
      {sphere, 0, {"SphereTakesLargestAxis", {1, 1, 2}, {-1, 0, 0}, 8.0f}},
      {box, 0, {"BoxScaled", {2, 1, 1}, {-1, 0, 0}, 9.0f}},
      {box, 0, {"BoxMirrored", {1, -1, -1}, {0, 0, -1}, 8.5f}},
  };
  for (const Shape& sh : shapes) {
    Scene s;
    engine::GameObject* o = sh.make(s, sh.axis);
    o->GetTransform().SetLocalScale(sh.c.scale);
    engine::RaycastHit hit;
    ASSERT_TRUE(s.physics.Raycast(-10.0f * sh.c.rayDirection, sh.c.rayDirection, 20.0f, engine::kAllLayers, hit))
        << sh.c.name;
    EXPECT_NEAR(hit.distance, sh.c.expectedDistance, 2e-3f) << sh.c.name;
  }
}

// Both boxes hang under one kinematic body and have none of their own, so a hit reports the
// parent's rigidbody, but the mask tests the layer of the child.
TEST(Raycast, CompoundChildrenAreFilteredByTheirOwnLayer) {
  Scene s;
  auto* body = s.Object("body", {0, 0, 0});
  Scene::AddBody(body, Body::Kinematic);
  auto* front = s.Box("front", {0, 0, 5}, {1, 1, 1}, Body::None, false, &body->GetTransform());
  auto* back = s.Box("back", {0, 0, 8}, {1, 1, 1}, Body::None, false, &body->GetTransform());
  front->SetLayer(2);
  back->SetLayer(6);
  engine::RaycastHit hit;
  ASSERT_TRUE(s.physics.Raycast({0, 0, 0}, {0, 0, 1}, 100.0f, Bit(6), hit));
  EXPECT_EQ(hit.collider->Object().Name(), "back");
  EXPECT_EQ(hit.rigidbody, body->GetComponent<engine::Rigidbody>());
  ASSERT_TRUE(s.physics.Raycast({0, 0, 0}, {0, 0, 1}, 100.0f, engine::kAllLayers, hit));
  EXPECT_EQ(hit.collider->Object().Name(), "front");
}

// The ray starts at the centre of a 2 m box, whose faces it meets only from the inside; the result
// must be the next collider.
TEST(Raycast, StartingInsideAColliderDoesNotHitIt) {
  Scene s;
  s.Box("around", {0, 0, 0}, {2, 2, 2});
  s.Box("ahead", {0, 0, 5}, {1, 1, 1});
  engine::RaycastHit hit;
  ASSERT_TRUE(s.physics.Raycast({0, 0, 0}, {0, 0, 1}, 100.0f, engine::kAllLayers, hit));
  EXPECT_EQ(hit.collider->Object().Name(), "ahead");
}

// The first four shapes each come within 0.5 of the origin, while far starts at 3.5. The calls
// then narrow that set by mask, trigger flag and radius.
TEST(OverlapSphere, FindsOverlappingCollidersOnTheMaskInOrderOfSwitchingOn) {
  Scene s;
  s.Box("b", {1, 0, 0}, {1, 1, 1})->SetLayer(4);
  s.Sphere("a", {-1, 0, 0}, 0.5f, Body::Dynamic)->SetLayer(4);
  s.Box("other layer", {0, 1, 0}, {1, 1, 1})->SetLayer(7);
  s.Box("volume", {0, -1, 0}, {1, 1, 1}, Body::None, true)->SetLayer(4);
  s.Box("far", {0, 0, 4}, {1, 1, 1})->SetLayer(4);
  // The null entry shows that the call replaces the list's contents: if it were kept, names()
  // would dereference it.
  std::vector<engine::Collider*> out{nullptr};
  auto names = [&] {
    std::vector<std::string> n;
    for (auto* c : out) n.push_back(c->Object().Name());
    return n;
  };
  EXPECT_EQ(s.physics.OverlapSphere({0, 0, 0}, 1.0f, Bit(4), out), 2);
  EXPECT_EQ(names(), (std::vector<std::string>{"b", "a"}));
  EXPECT_EQ(s.physics.OverlapSphere({0, 0, 0}, 1.0f, Bit(4), out, true), 3);
  EXPECT_EQ(names(), (std::vector<std::string>{"b", "a", "volume"}));
  // Without the trigger flag volume is left out, and the box on layer 7 now counts, so b, a and
  // that box make 3.
  EXPECT_EQ(s.physics.OverlapSphere({0, 0, 0}, 1.0f, engine::kAllLayers, out), 3);
  EXPECT_EQ(s.physics.OverlapSphere({0, 0, 0}, 1.0f, 0, out), 0);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(s.physics.OverlapSphere({0, 0, 0}, 0.45f, engine::kAllLayers, out), 0) << "touching nothing";
  EXPECT_EQ(s.physics.OverlapSphere({0, std::numeric_limits<float>::quiet_NaN(), 0}, 1.0f, engine::kAllLayers, out), 0);
  EXPECT_EQ(s.physics.OverlapSphere({0, 0, 0}, -1.0f, engine::kAllLayers, out), 0);
}

TEST(LayerMatrix, PairsThatDoNotCollideNeitherTouchNorReport) {
  Scene s;
  s.physics.SetGravity({0, -10, 0});
  auto* ground = s.Box("ground", {0, -0.5f, 0}, {10, 1, 10});
  ground->SetLayer(8);
  auto* crate = s.Box("crate", {0, 1, 0}, {1, 1, 1}, Body::Dynamic);
  crate->GetComponent<engine::Rigidbody>()->UseGravity = true;
  crate->SetLayer(1);
  // Spans y from -1.5 to -0.5, below the ground's top at 0, so the crate meets it only when it
  // falls through.
  auto* volume = s.Box("volume", {0, -1, 0}, {4, 1, 4}, Body::None, true);
  volume->SetLayer(8);
  auto* log = crate->AddComponent<Recorder>();
  // Ground and volume are both on layer 8, so this one switch removes the solid contact and the
  // trigger calls together.
  s.physics.SetLayerCollision(1, 8, false);
  EXPECT_FALSE(s.physics.GetLayerCollision(8, 1)) << "symmetric";
  EXPECT_TRUE(s.physics.GetLayerCollision(1, 1));
  // 60 steps of 0.02 s are 1.2 s, a free fall of about 7 m from y = 1, well past -2.
  s.Steps(60);
  EXPECT_LT(crate->GetTransform().Position().y, -2.0f) << "fell through the ground";
  EXPECT_EQ(log->collisions, 0);
  EXPECT_EQ(log->enters, 0);

  // Switched back on while the crate rests above the ground: pairs are re-formed.
  crate->GetTransform().SetPosition({0, 1, 0});
  // Clears the speed of about 12 m/s built up by the fall, so the second drop starts from rest.
  crate->GetComponent<engine::Rigidbody>()->SetVelocity({0, 0, 0});
  s.physics.SetLayerCollision(8, 1, true);
  s.Steps(60);
  EXPECT_NEAR(crate->GetTransform().Position().y, 0.5f, 0.02f);
  EXPECT_EQ(log->collisions, 1);
}

// Two worlds are alive at once with different gravity and layer settings, so state shared between
// them would show up in one of the checks.
TEST(PhysicsWorldOf, EachWorldHasItsOwnPhysicsAndQueriesActOnTheWorldAsked) {
  Scene outer;
  outer.physics.SetGravity({0, -3, 0});
  {
    testutil::TestWorld inner;  // no physics added: the first ask adds one with the defaults
    engine::PhysicsWorld& innerPhysics = engine::PhysicsWorld::Of(inner);
    EXPECT_EQ(innerPhysics.Gravity(), engine::PhysicsSettings{}.gravity);
    EXPECT_EQ(&engine::PhysicsWorld::Of(inner), &innerPhysics) << "one per World";
    innerPhysics.SetLayerCollision(2, 3, false);
    EXPECT_FALSE(innerPhysics.GetLayerCollision(3, 2));
  }
  // The inner world is gone by now; Of must find the PhysicsWorld that the Scene added rather than
  // make another.
  engine::PhysicsWorld& physics = engine::PhysicsWorld::Of(outer.world);
  EXPECT_EQ(&physics, &outer.physics);
  EXPECT_EQ(physics.Gravity(), glm::vec3(0, -3, 0));
  EXPECT_TRUE(physics.GetLayerCollision(3, 2)) << "the other World's matrix is its own";
  outer.Box("wall", {0, 0, 3}, {1, 1, 1});
  engine::RaycastHit hit;
  EXPECT_TRUE(physics.Raycast({0, 0, 0}, {0, 0, 1}, 10.0f, engine::kAllLayers, hit));
  std::vector<engine::Collider*> found;
  EXPECT_EQ(physics.OverlapSphere({0, 0, 3}, 0.1f, engine::kAllLayers, found), 1);
}

}  // namespace
