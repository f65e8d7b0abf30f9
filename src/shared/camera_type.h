#pragma once
// Camera shots of the game scene. The value is the shot's index in CameraManager::VirtualCameras.
enum class CameraType : int {
  MainCam = 0,
  GameEndingCam = 1,
  LevelpassCam = 2,
  GameOverCam = 3,
};
