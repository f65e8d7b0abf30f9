#pragma once
// What the physics queries speak in: layers, layer masks and ray hits. The queries themselves are
// the World's PhysicsWorld's (PhysicsWorld::Of(world)).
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

}  // namespace engine
