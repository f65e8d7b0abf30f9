/*
 * Folds layer numbers into one int mask; a layer listed twice changes nothing.
 */
#include "util/layer_helper.h"

#include <cstdint>

namespace Varnox {

int LayerHelper::Or(std::span<const Layer> layers) {
  uint32_t mask = 0;
  for (Layer layer : layers) mask |= 1u << (static_cast<uint32_t>(layer) & 31u);
  return static_cast<int>(mask);
}

}  // namespace Varnox
