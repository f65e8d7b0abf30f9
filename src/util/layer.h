#pragma once
// Physics and rendering layers the game refers to by name (0 to 31; the rest are numbers only).
namespace Varnox {

enum class Layer : int {
  Ground = 8,
};

}  // namespace Varnox
