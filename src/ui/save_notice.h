#pragma once
// A small notice that the game could not save: when the disk first refuses a save (Registry::
// SaveFailing), the "Notice" object is shown for kShowSeconds of real time, once a run. The game
// keeps playing and keeps trying at every save; the store logs the failure once per run of
// failures.
//
// Serialized fields: "Notice" (object path of the notice to show; inactive in the scene).
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

class SaveNotice : public engine::Component {
 public:
  static constexpr float kShowSeconds = 4.0f;

  engine::Ref<engine::GameObject> Notice;

  [[nodiscard]] bool Shown() const { return m_Shown; }
  void OnUpdate() override;

 private:
  bool m_Shown = false;
  float m_Left = 0.0f;  // seconds of real time the notice stays up
};
PP_COMPONENT_TYPE(SaveNotice);
