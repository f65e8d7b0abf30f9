#pragma once
// Rigid-body physics of one World, as a Subsystem. The app (or a test) adds it once:
//   world.AddSubsystem(std::make_unique<engine::PhysicsWorld>());
// Components find it through PhysicsWorld::Of(world), which adds one with default settings when
// the World has none yet, so add it before the first collider if you want other settings.
//
// Every fixed step (World::Step calls PhysicsStep after all OnFixedStep):
//  1. sync: kinematic bodies and static colliders take their poses from their transforms (or a
//     pending MovePosition); colliders switched on or off, re-parented, resized or moved to
//     another layer are updated; dynamic bodies whose transform was moved by code are teleported;
//  2. one simulation step of exactly fixedDt (no internal sub-steps);
//  3. dynamic bodies write their poses back to their transforms (parents before children);
//  4. contact dispatch: OnTriggerExit, then OnTriggerEnter / OnCollisionEnter, then
//     OnTriggerStay, on every active and enabled component of the collider's object and of its
//     body's object (when the collider sits on a child of the body).
//
// Contact rules (per pair of colliders, after the layer matrix):
//  * contacts come from the exact shapes, never from bounding boxes; a trigger pair touches
//    while the shapes overlap now (not while stale contact points say so), a solid pair from a
//    gap of 0.01 world units until its points break;
//  * colliders of the same body never meet;
//  * a pair with a trigger reports trigger events when at least one side has a body
//    (kinematic counts); two static colliders report nothing;
//  * two solid colliders touch physically and report OnCollisionEnter when at least one side is
//    a dynamic body; a body does not touch solid colliders of bodies parented below it (a mount
//    carried by its rider, a character's own ragdoll bones): attachment is by hierarchy;
//  * a collider switched off (component disabled, object deactivated) leaves the world at once;
//    pairs it was in get one OnTriggerExit at the next step, on both sides, while both colliders
//    still exist. A destroyed collider gives no exit (there is nothing left to pass).
// Objects destroyed or colliders switched off inside a callback get no further calls in that
// dispatch. Results are deterministic for the same inputs.
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/physics/physics.h"
#include "engine/scene/world.h"

namespace engine {

namespace detail {
class BulletScene;
}

// Project settings of the physics world.
struct PhysicsSettings {
  // m/s^2. Stronger than Earth's so that short hops read as snappy arcs on a phone screen.
  glm::vec3 gravity{0.0f, -25.0f, 0.0f};
};

class PhysicsWorld : public Subsystem {
 public:
  explicit PhysicsWorld(const PhysicsSettings& settings = {});
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // The World's physics; adds one with default settings if it has none.
  [[nodiscard]] static PhysicsWorld& Of(World& world);

  void PhysicsStep(float fixedDt) override;

  [[nodiscard]] glm::vec3 Gravity() const;
  void SetGravity(const glm::vec3& gravity);

  // Closest collider along the ray within maxDistance (world units) whose object's layer is in
  // layerMask. Triggers are skipped unless hitTriggers. A ray that starts inside a collider does
  // not hit that collider. False (and `hit` untouched) when nothing is hit.
  bool Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, int layerMask, RaycastHit& hit,
               bool hitTriggers = false);
  // Fills `out` (cleared first) with every collider on layerMask that overlaps the sphere,
  // in the order the colliders were switched on; returns how many. Triggers only if hitTriggers.
  int OverlapSphere(const glm::vec3& center, float radius, int layerMask, std::vector<Collider*>& out,
                    bool hitTriggers = false);

  // The collision matrix (symmetric; every pair collides by default). Pairs that do not collide
  // neither touch physically nor report contacts.
  void SetLayerCollision(int layerA, int layerB, bool collide);
  [[nodiscard]] bool GetLayerCollision(int layerA, int layerB) const;

  // Diagnostics: colliders and bodies currently in the world, trigger pairs currently touching.
  [[nodiscard]] int ColliderCount() const;
  [[nodiscard]] int BodyCount() const;
  [[nodiscard]] int TouchingPairCount() const;

  // Engine-internal: the Bullet side, used by the physics components.
  [[nodiscard]] detail::BulletScene& Scene() { return *m_Scene; }

 private:
  std::unique_ptr<detail::BulletScene> m_Scene;
};

}  // namespace engine
