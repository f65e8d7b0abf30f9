#pragma once
// The money figure over the rider warns while her own money drains away (the ridden carrier's
// wallet is empty, PlayerController::IsLosingMoney): it turns red and pulses in size, in real
// time, until a jump, the finish or her death ends the loss; then it is itself again. Lives on
// the figure's object, next to its TextMesh.
#include <glm/glm.hpp>

#include "engine/scene/component.h"

class MoneyDangerCue : public engine::Component {
 public:
  glm::vec4 DangerColor{1.0f, 0.24f, 0.2f, 1.0f};
  float PulsesPerSecond = 3.0f;  // real time
  float PulseSize = 0.2f;        // fraction of the figure's size added at each pulse's peak

  void OnStart() override;
  void OnUpdate() override;

 private:
  glm::vec4 m_Color{1.0f};  // the figure's own colour and size, as authored
  float m_FontSize = 0.0f;
  float m_Phase = 0.0f;     // pulses since the loss began
  bool m_Showing = false;
};
PP_COMPONENT_TYPE(MoneyDangerCue);
