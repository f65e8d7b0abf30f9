#pragma once
// An invisible UI element: it draws nothing (its mesh is always empty) but keeps its rectangle
// and takes taps like any other graphic.
#include "engine/ui/graphic.h"

class GuiCollider : public engine::Graphic {
 public:
  void OnPopulateMesh(const engine::UiDrawContext&, engine::UiDrawList&) const override {}
};
PP_COMPONENT_TYPE(GuiCollider);
