#include "util/layer_helper.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace Varnox {
namespace {

Layer L(int value) { return static_cast<Layer>(value); }

TEST(LayerHelper, OrSetsOneBitPerDistinctLayer) {
  struct Case {
    std::vector<Layer> layers;
    int mask;
  };
  const Case cases[] = {
      {{}, 0},
      {{Layer::Ground}, 256},
      {{Layer::Ground, Layer::Ground}, 256},
      {{L(0), Layer::Ground, L(3)}, 1 | 256 | 8},
      {{L(31)}, INT_MIN},  // the sign bit, without overflow
      {{L(40)}, 256},      // low five bits of the value
      {{L(-1)}, INT_MIN},
  };
  for (const Case& c : cases) EXPECT_EQ(LayerHelper::Or(c.layers), c.mask);
  EXPECT_EQ(LayerHelper::Or({Layer::Ground, L(1)}), 258);
}

}  // namespace
}  // namespace Varnox
