#pragma once
// The static face of the physics of the current World (World::Current()): gravity, ray casts,
// sphere overlaps and the layer collision matrix. Each call forwards to that World's
// PhysicsWorld (created on first use when the app has not added one).
//
// Layers are the GameObject layers 0..31; a layer mask has bit (1 << layer) set for each layer it
// accepts (-1 = every layer). Queries see the colliders as they are at the moment of the call.
#include <vector>

#include <glm/glm.hpp>

namespace engine {

class Collider;
class Rigidbody;

inline constexpr int kLayerCount = 32;
inline constexpr int kAllLayers = -1;

struct RaycastHit {
  glm::vec3 point{0.0f};   // world position of the hit
  glm::vec3 normal{0.0f};  // unit surface normal at the hit, facing the ray's origin side
  float distance = 0.0f;   // from the ray's origin, world units
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;  // the collider's body; null for a static collider
};

class Physics {
 public:
  Physics() = delete;

  [[nodiscard]] static glm::vec3 Gravity();
  static void SetGravity(const glm::vec3& gravity);

  // Closest collider along the ray within maxDistance (world units) whose object's layer is in
  // layerMask. Triggers are skipped unless hitTriggers. A ray that starts inside a collider does
  // not hit that collider. False (and `hit` untouched) when nothing is hit.
  static bool Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, int layerMask,
                      RaycastHit& hit, bool hitTriggers = false);

  // Fills `out` (cleared first) with every collider on layerMask that overlaps the sphere,
  // in the order the colliders were switched on; returns how many. Triggers only if hitTriggers.
  static int OverlapSphere(const glm::vec3& center, float radius, int layerMask, std::vector<Collider*>& out,
                           bool hitTriggers = false);

  // The collision matrix (symmetric; every pair collides by default). Pairs that do not collide
  // neither touch physically nor report contacts.
  static void SetLayerCollision(int layerA, int layerB, bool collide);
  [[nodiscard]] static bool GetLayerCollision(int layerA, int layerB);
};

}  // namespace engine
