/*
 * Builds a world with its own physics and fills it with named boxes and spheres for a test to step
 * or query. Box and Sphere take the same path: Object creates and places the object, AddBody gives
 * it a body if asked, and the collider goes on last. A Recorder added to such an object counts and
 * logs the contact calls it gets, then hands enters and collisions to optional callbacks. Steps
 * drives the physics directly, without the world's own frame step.
 */
#pragma once
// Small scenes for the physics tests: a World with a PhysicsWorld, boxes and spheres with or
// without bodies, and a component that records every contact call it receives.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "test_world.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/world.h"

namespace physics_test {

enum class Body { None, Kinematic, Dynamic };

class Recorder : public engine::Component {
 public:
  int enters = 0, stays = 0, exits = 0, collisions = 0;
  std::vector<std::string> log;  // "enter B", "stay B", "exit B", "collision B"
  engine::Collision lastCollision;
  // Called after the counter and log are updated, so a callback already sees the current call in
  // both; left empty, it is skipped.
  std::function<void(Recorder&, engine::Collider&)> onEnter;
  std::function<void(Recorder&, engine::Collision&)> onCollision;

  void OnTriggerEnter(engine::Collider& other) override {
    ++enters;
    log.push_back("enter " + other.Object().Name());
    if (onEnter) onEnter(*this, other);
  }
  void OnTriggerStay(engine::Collider& other) override {
    ++stays;
    log.push_back("stay " + other.Object().Name());
  }
  void OnTriggerExit(engine::Collider& other) override {
    ++exits;
    log.push_back("exit " + other.Object().Name());
  }
  void OnCollisionEnter(engine::Collision& c) override {
    ++collisions;
    lastCollision = c;
    log.push_back("collision " + c.collider->Object().Name());
    if (onCollision) onCollision(*this, c);
  }
};

struct Scene {
  testutil::TestWorld world;
  // Initialised from world, so it must stay declared after it. The world takes ownership of the
  // PhysicsWorld and this is just a reference into it.
  engine::PhysicsWorld& physics = world.AddSubsystem(std::make_unique<engine::PhysicsWorld>());

  engine::GameObject* Object(const std::string& name, glm::vec3 pos, engine::Transform* parent = nullptr) {
    engine::GameObject* o = world.CreateObject(name, parent);
    o->GetTransform().SetLocalPosition(pos);
    return o;
  }
  // Returns null for Body::None. Box and Sphere leave gravity at false, so a dynamic body floats
  // until the test sets UseGravity itself.
  static engine::Rigidbody* AddBody(engine::GameObject* o, Body kind, bool gravity = false) {
    if (kind == Body::None) return nullptr;
    auto* rb = o->AddComponent<engine::Rigidbody>();
    rb->IsKinematic = kind == Body::Kinematic;
    rb->UseGravity = gravity;
    return rb;
  }
  engine::GameObject* Box(const std::string& name, glm::vec3 pos, glm::vec3 size, Body kind = Body::None,
                          bool trigger = false, engine::Transform* parent = nullptr) {
    engine::GameObject* o = Object(name, pos, parent);
    AddBody(o, kind);
    auto* c = o->AddComponent<engine::BoxCollider>();
    c->Size = size;
    c->IsTrigger = trigger;
    return o;
  }
  engine::GameObject* Sphere(const std::string& name, glm::vec3 pos, float radius, Body kind = Body::None,
                             bool trigger = false, engine::Transform* parent = nullptr) {
    engine::GameObject* o = Object(name, pos, parent);
    AddBody(o, kind);
    auto* c = o->AddComponent<engine::SphereCollider>();
    c->Radius = radius;
    c->IsTrigger = trigger;
    return o;
  }
  void Steps(int n, float dt = 0.02f) {
    for (int i = 0; i < n; ++i) physics.PhysicsStep(dt);
  }
};

}  // namespace physics_test
