#pragma once
// Tween shortcuts for virtual cameras on their World's tween engine. The tween's target
// is the camera component, so destroying it kills the tween.
#include "engine/tween/tween.h"

namespace engine {

class VirtualCamera;

// The lens field of view (degrees), from its value when the tween starts.
Tween DOFieldOfView(VirtualCamera& camera, float fieldOfView, float duration);

}  // namespace engine
