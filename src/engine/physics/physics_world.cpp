/*
 * Passes the calls made on a World's physics to the one BulletScene each PhysicsWorld owns, which
 * holds the simulation state. The only logic of its own is finding or adding the subsystem and
 * converting layer masks.
 */
#include "engine/physics/physics_world.h"

#include "engine/physics/internal/bullet_scene.h"

namespace engine {

// The scene receives *this while the PhysicsWorld is still being constructed, with m_Scene not yet
// set, so its constructor must not call back into methods that use m_Scene.
PhysicsWorld::PhysicsWorld(const PhysicsSettings& settings)
    : m_Scene(std::make_unique<detail::BulletScene>(*this, settings.gravity)) {}

// Defined here because unique_ptr needs the complete BulletScene to delete it, and the header only
// forward-declares it.
PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld& PhysicsWorld::Of(World& world) {
  if (auto* p = world.GetSubsystem<PhysicsWorld>()) return *p;
  return world.AddSubsystem(std::make_unique<PhysicsWorld>());
}

void PhysicsWorld::PhysicsStep(float fixedDt) { m_Scene->Step(fixedDt); }

glm::vec3 PhysicsWorld::Gravity() const { return m_Scene->Gravity(); }
void PhysicsWorld::SetGravity(const glm::vec3& gravity) { m_Scene->SetGravity(gravity); }

bool PhysicsWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, int layerMask,
                           RaycastHit& hit, bool hitTriggers) {
  // The cast keeps the mask's bits: -1 becomes 0xFFFFFFFF, accepting all 32 layers.
  return m_Scene->Raycast(origin, direction, maxDistance, static_cast<uint32_t>(layerMask), hit, hitTriggers);
}

int PhysicsWorld::OverlapSphere(const glm::vec3& center, float radius, int layerMask, std::vector<Collider*>& out,
                                bool hitTriggers) {
  return m_Scene->OverlapSphere(center, radius, static_cast<uint32_t>(layerMask), out, hitTriggers);
}

void PhysicsWorld::SetLayerCollision(int layerA, int layerB, bool collide) {
  m_Scene->SetLayerCollision(layerA, layerB, collide);
}
bool PhysicsWorld::GetLayerCollision(int layerA, int layerB) const { return m_Scene->LayersCollide(layerA, layerB); }

int PhysicsWorld::ColliderCount() const { return m_Scene->ColliderCount(); }
int PhysicsWorld::BodyCount() const { return m_Scene->BodyCount(); }
int PhysicsWorld::TouchingPairCount() const { return m_Scene->TouchingPairCount(); }

}  // namespace engine
