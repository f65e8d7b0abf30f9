#pragma once
// Builds physics layer masks for ray casts and overlaps.
#include <initializer_list>
#include <span>

#include "util/layer.h"

namespace Varnox {

struct LayerHelper {
  LayerHelper() = delete;

  // ORs in bit (layer & 31) for each layer; empty gives 0, {Ground} gives 256. Layer 31 sets the
  // sign bit. A layer value outside 0-31 uses its low five bits, as a shift count would.
  [[nodiscard]] static int Or(std::span<const Layer> layers);
  [[nodiscard]] static int Or(std::initializer_list<Layer> layers) {
    return Or(std::span<const Layer>(layers.begin(), layers.size()));
  }
};

}  // namespace Varnox
