#pragma once
// A trigger volume of a level: a carrier whose probe enters it starts to fall.
#include "engine/scene/component.h"

class GroundCheck : public engine::Component {
 public:
  void OnTriggerEnter(engine::Collider& other) override;
};
PP_COMPONENT_TYPE(GroundCheck);
