#pragma once
// A follow point for the cameras: under the player, it keeps her height and progress but only
// half of her sideways offset.
#include "engine/scene/component.h"

class CameraPosition : public engine::Component {
 public:
  void OnUpdate() override;
};
PP_COMPONENT_TYPE(CameraPosition);
