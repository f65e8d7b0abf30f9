#pragma once
// What OnCollisionEnter receives: the other side of a new contact between two solid colliders.
// Pointers are valid only during the call.
#include <glm/glm.hpp>

namespace engine {

class Collider;
class GameObject;
class Rigidbody;

struct Collision {
  Collider* collider = nullptr;      // the other collider
  GameObject* gameObject = nullptr;  // the other collider's body object, or its own object when it has no body
  Rigidbody* rigidbody = nullptr;    // the other collider's body; null for a static collider
  glm::vec3 point{0.0f};             // world position of the deepest contact point
  glm::vec3 normal{0.0f};            // unit normal, pointing from the other collider towards the receiver
  glm::vec3 relativeVelocity{0.0f};  // receiver's body velocity minus the other's, before the step (m/s)
};

}  // namespace engine
