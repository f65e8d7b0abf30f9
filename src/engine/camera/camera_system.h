#pragma once
// Runs the virtual cameras and the camera brains once per frame, after every OnLateUpdate
// (the LateFrame hook): first every enabled virtual camera follows and aims (game time), then
// every active brain picks its live camera and writes the main camera.
//
// The first VirtualCamera or CameraBrain enabled in a World adds the system
// (CameraSystem::Ensure). Both register while they are active and enabled, so a frame never
// scans the scene for them.
#include <vector>

#include "engine/scene/world.h"

namespace engine {

class CameraBrain;
class VirtualCamera;

class CameraSystem : public Subsystem {
 public:
  explicit CameraSystem(World* world) : m_World(world) {}
  // The world's CameraSystem, added if it has none.
  static CameraSystem& Ensure(World& world);

  void LateFrame(float dt) override;

  // Called by the components when they become active and enabled / stop being so.
  void Add(VirtualCamera* camera);
  void Remove(VirtualCamera* camera);
  void Add(CameraBrain* brain);
  void Remove(CameraBrain* brain);

 private:
  World* m_World;
  std::vector<VirtualCamera*> m_Cameras;  // in the order they were enabled
  std::vector<CameraBrain*> m_Brains;
  std::vector<VirtualCamera*> m_FrameCameras;  // this frame's copies
  std::vector<CameraBrain*> m_FrameBrains;
};

}  // namespace engine
