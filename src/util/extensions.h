#pragma once
// Small helpers of the game framework.
#include <cassert>
#include <climits>
#include <glm/vec3.hpp>
#include <iterator>
#include <ranges>
#include <string>

#include "engine/core/random.h"

namespace engine {
class GameObject;
}

namespace Varnox {

struct Extensions {
  Extensions() = delete;

  // Fisher-Yates from the end, in place: for n = size down to 2, swap element n-1 with a
  // uniformly drawn k in [0, n). Makes exactly size-1 draws from the shared engine generator
  // (none for 0 or 1 elements), so a seeded run shuffles the same way every time.
  template <std::ranges::random_access_range List>
    requires std::ranges::sized_range<List>
  static void Shuffle(List& list) {
    assert(std::ranges::size(list) <= static_cast<size_t>(INT_MAX) && "Shuffle: list too long for an int index");
    int n = static_cast<int>(std::ranges::size(list));
    const auto first = std::ranges::begin(list);
    while (n > 1) {
      const int k = engine::Random::Range(0, n);
#pragma GCC diagnostic push
      // GCC 12 follows this swap into the loop for a one-element list of strings, where it never
      // runs, and reports a bound it cannot reach.
#pragma GCC diagnostic ignored "-Warray-bounds"
      std::ranges::iter_swap(first + k, first + (n - 1));
#pragma GCC diagnostic pop
      --n;
    }
  }

  // "x -y - z" with four decimals each: (1, 2.5, -3) gives "1.0000 -2.5000 - -3.0000".
  // A negative component keeps its own sign after the separator; values that round to zero
  // print without one, so (0, -0, 0) gives "0.0000 -0.0000 - 0.0000".
  [[nodiscard]] static std::string ToString2(const glm::vec3& v);

  // Puts `obj` and its whole hierarchy on `layer` (0 to 31), parents before children.
  static void SetLayerRecursively(engine::GameObject& obj, int layer);
};

}  // namespace Varnox
