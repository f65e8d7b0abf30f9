#pragma once
// The trigger on the aim marker: reports carriers under it to the player.
#include "engine/scene/component.h"

class TargetCheck : public engine::Component {
 public:
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
};
PP_COMPONENT_TYPE(TargetCheck);
