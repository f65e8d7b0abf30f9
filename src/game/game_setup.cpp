/*
 * Gives a World its subsystems and then decides which physics layers may touch. The collision
 * matrix comes last because it is written into the PhysicsWorld that was added to this same World
 * a few lines earlier.
 */
#include "game/game_setup.h"

#include <initializer_list>
#include <utility>

#include "engine/anim/animation_system.h"
#include "engine/camera/camera_system.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/world.h"
#include "engine/ui/ui_system.h"
#include "shared/game_layers.h"
#include "shared/registry.h"

namespace {

void ConfigureCollisionMatrix(engine::PhysicsWorld& physics) {
  const int layers[] = {kLayerDefault, kLayerGround, kLayerCarrier, kLayerPlayer, kLayerMarker, kLayerVolumes,
                        kLayerRagdoll, kLayerProbe,  kLayerPickup,  kLayerGroundVolume};
  // Everything is switched off first, so the pairs below are the whole list of contacts among
  // these layers: player against ground, for one, stays off. A layer missing from this array keeps
  // whatever setting the physics world already had.
  for (int a : layers)
    for (int b : layers) physics.SetLayerCollision(a, b, false);
  const std::pair<int, int> pairs[] = {
      {kLayerPlayer, kLayerCarrier},  {kLayerPlayer, kLayerDefault},  {kLayerPlayer, kLayerVolumes},
      {kLayerMarker, kLayerCarrier},  {kLayerCarrier, kLayerVolumes},
      {kLayerCarrier, kLayerPickup},  {kLayerProbe, kLayerGroundVolume}, {kLayerRagdoll, kLayerDefault},
      {kLayerRagdoll, kLayerGround},
  };
  for (auto [a, b] : pairs) physics.SetLayerCollision(a, b, true);
}

// Once a frame, after the game's updates: the saves the writer finished since the last frame.
class SaveReporter final : public engine::Subsystem {
 public:
  void LateFrame(float) override { Registry::ReportSaves(); }
};

}  // namespace

void InstallGameSubsystems(engine::World& world) {
  world.AddSubsystem(std::make_unique<SaveReporter>());
  world.AddSubsystem(std::make_unique<engine::PhysicsWorld>());
  world.AddSubsystem(std::make_unique<engine::AnimationSystem>());
  engine::CameraSystem::Ensure(world);
  engine::UiSystem::Ensure(world);
  ConfigureCollisionMatrix(engine::PhysicsWorld::Of(world));
}
