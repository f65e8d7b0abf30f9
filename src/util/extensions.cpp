/*
 * Formats a vector as text and puts an object hierarchy on one layer, walking the child transforms
 * depth first by calling itself.
 */
#include "util/extensions.h"

#include "engine/scene/game_object.h"

#include "engine/core/composite_format.h"

namespace Varnox {

std::string Extensions::ToString2(const glm::vec3& v) {
  return engine::CompositeFormat("{0:0.0000} -{1:0.0000} - {2:0.0000}", v.x, v.y, v.z);
}

void Extensions::SetLayerRecursively(engine::GameObject& obj, int layer) {
  obj.SetLayer(layer);
  for (engine::Transform* child : obj.GetTransform().Children()) SetLayerRecursively(child->Object(), layer);
}

}  // namespace Varnox
