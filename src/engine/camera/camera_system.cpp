/*
 * Keeps the lists of enabled cameras and brains and runs them in a fixed order each frame.
 * Components join and leave through Add and Remove, and LateFrame moves the cameras before the
 * brains read their poses.
 */
#include "engine/camera/camera_system.h"

#include <algorithm>
#include <vector>

#include "engine/camera/camera_brain.h"
#include "engine/camera/virtual_camera.h"

namespace engine {

CameraSystem& CameraSystem::Ensure(World& world) {
  if (CameraSystem* s = world.GetSubsystem<CameraSystem>()) return *s;
  return world.AddSubsystem(std::make_unique<CameraSystem>(&world));
}

namespace {
template <class T>
void AddOnce(std::vector<T*>& list, T* item) {
  // Adding an item twice leaves one entry, so it is not updated twice in a frame.
  if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}
}  // namespace

void CameraSystem::Add(VirtualCamera* camera) { AddOnce(m_Cameras, camera); }
void CameraSystem::Remove(VirtualCamera* camera) { std::erase(m_Cameras, camera); }
void CameraSystem::Add(CameraBrain* brain) { AddOnce(m_Brains, brain); }
void CameraSystem::Remove(CameraBrain* brain) { std::erase(m_Brains, brain); }

void CameraSystem::LateFrame(float dt) {
  if (!m_World) return;
  // Copies (into reused buffers, so a steady frame allocates nothing): a CameraActivated
  // subscriber may enable or disable cameras.
  m_FrameCameras.assign(m_Cameras.begin(), m_Cameras.end());
  for (VirtualCamera* c : m_FrameCameras) {
    // Must precede the brains: a priority raised this frame needs its new serial before ChooseLive
    // compares ties.
    c->NotePriority();
    c->UpdateCamera(dt);
  }
  m_FrameBrains.assign(m_Brains.begin(), m_Brains.end());
  const float realDt = m_World->GetTime().unscaledDeltaTime;
  for (CameraBrain* b : m_FrameBrains) b->UpdateBrain(m_FrameCameras, dt, realDt);
}

}  // namespace engine
