#pragma once
// Where, in the UI's drawing order, the particle effects marked ParticleEmitter::AboveUi are
// drawn: over everything of the UI before this element (a panel's dimmed backdrop) and under
// everything after it (the panel's text and buttons), so a celebration is bright without hiding
// what the player must read. Without an active layer they are drawn over the whole UI. Draws
// nothing itself and takes no taps.
#include "engine/ui/graphic.h"

namespace engine {

class ParticleLayer : public Graphic {
 public:
  ParticleLayer() { RaycastTarget = false; }
  void OnPopulateMesh(const UiDrawContext& ctx, UiDrawList& mesh) const override;
};
PP_COMPONENT_TYPE(ParticleLayer);

}  // namespace engine
