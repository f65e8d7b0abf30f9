/*
 * Adds one SceneLayer item with no shape, text or colour of its own; its position in the list is
 * what counts.
 */
#include "engine/ui/particle_layer.h"

#include "engine/serial/type_registry.h"

namespace engine {

void ParticleLayer::OnPopulateMesh(const UiDrawContext& ctx, UiDrawList& mesh) const {
  UiDrawItem item;
  item.kind = UiDrawKind::SceneLayer;
  item.rect = item.clip = ctx.screenRect;
  item.depth = ctx.depth;
  mesh.push_back(std::move(item));
}

PP_COMPONENT_TYPE(ParticleLayer) { t.Base<Graphic>(); }

}  // namespace engine
