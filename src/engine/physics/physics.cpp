/*
 * Static entry points that run physics calls against whichever World is current. Each one finds
 * that World's PhysicsWorld through Current() and passes its arguments on unchanged, so results
 * and layer rules are the PhysicsWorld's own.
 */
#include "engine/physics/physics.h"

#include "engine/physics/physics_world.h"

namespace engine {
namespace {
// Looked up on every call and never cached, so a switch of current World takes effect at once.
// Even a plain Gravity() adds a default PhysicsWorld to a World that has none.
PhysicsWorld& Current() { return PhysicsWorld::Of(World::Current()); }
}  // namespace

glm::vec3 Physics::Gravity() { return Current().Gravity(); }
void Physics::SetGravity(const glm::vec3& gravity) { Current().SetGravity(gravity); }

bool Physics::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, int layerMask,
                      RaycastHit& hit, bool hitTriggers) {
  return Current().Raycast(origin, direction, maxDistance, layerMask, hit, hitTriggers);
}

int Physics::OverlapSphere(const glm::vec3& center, float radius, int layerMask, std::vector<Collider*>& out,
                           bool hitTriggers) {
  return Current().OverlapSphere(center, radius, layerMask, out, hitTriggers);
}

void Physics::SetLayerCollision(int layerA, int layerB, bool collide) {
  Current().SetLayerCollision(layerA, layerB, collide);
}
bool Physics::GetLayerCollision(int layerA, int layerB) { return Current().GetLayerCollision(layerA, layerB); }

}  // namespace engine
