#include "util/extensions.h"

#include "engine/core/composite_format.h"

namespace Varnox {

std::string Extensions::ToString2(const glm::vec3& v) {
  return engine::CompositeFormat("{0:0.0000} -{1:0.0000} - {2:0.0000}", v.x, v.y, v.z);
}

}  // namespace Varnox
