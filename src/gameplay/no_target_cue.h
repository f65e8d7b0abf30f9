#pragma once
// The answer to a release with nothing under the aim marker: where the marker was, a red ring
// with a cross flashes and shrinks away in a third of a second (real time), with a soft click.
// Lives on the aim marker; the cue itself is a short-lived object of its own, so the marker is
// free to go straight back under the rider.
#include <glm/glm.hpp>

#include "engine/scene/component.h"

class NoTargetCue : public engine::Component {
 public:
  glm::vec4 Color{1.0f, 0.28f, 0.22f, 1.0f};
  float Seconds = 0.35f;  // real time, so it reads the same right after a slowed aim

  // Flashes the cue at the marker's ring (the child "Ring"; the marker itself without one).
  void Show();
};
PP_COMPONENT_TYPE(NoTargetCue);
