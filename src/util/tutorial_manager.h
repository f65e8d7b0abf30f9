#pragma once
// Answers whether the tutorial is active for the stored current level (levels 1, 2 and 6).
// Lives on an object of its own, created on first use, that survives scene loads.
#include "engine/scene/component.h"

namespace Varnox {

class TutorialManager : public engine::Component {
 public:
  // The registered manager, created in `world` first when there is none.
  static TutorialManager& Instance(engine::World& world);
  [[nodiscard]] bool IsTutorialActive() const;

  void OnCreate() override;
  void OnDestroy() override;

 private:
  static inline TutorialManager* m_instance = nullptr;
};
PP_COMPONENT_TYPE(TutorialManager);

}  // namespace Varnox
