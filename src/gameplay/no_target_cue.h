#pragma once
// The answer to a release with nothing under the aim marker: where the marker was, a red ring
// with a cross flashes and shrinks away in a third of a second (real time), with a soft click.
// Lives on the aim marker; the cue itself is an object of its own, so the marker is free to go
// straight back under the rider. That object is made once, while the level loads, and waits
// inactive between flashes: a release in play builds nothing.
#include <glm/glm.hpp>

#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace engine {
class MeshRenderer;
}

class NoTargetCue : public engine::Component {
 public:
  glm::vec4 Color{1.0f, 0.28f, 0.22f, 1.0f};
  float Seconds = 0.35f;  // real time, so it reads the same right after a slowed aim

  // Flashes the cue at the marker's ring (the child "Ring"; the marker itself without one).
  // A flash still under way starts again from there.
  void Show();

  void OnStart() override;
  void OnDestroy() override;  // the cue goes with the marker

 private:
  void Build();
  void Apply(float k);  // 0 at the flash, 1 at its end
  void Hide();
  engine::Ref<engine::GameObject> m_Cue;
  engine::Ref<engine::MeshRenderer> m_Parts[3];
  float m_Progress = 0.0f;
  float m_Size = 1.0f;
};
PP_COMPONENT_TYPE(NoTargetCue);
