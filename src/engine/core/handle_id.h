#pragma once
// The id of a scene object or component in its World's handle table: a slot and the slot's
// generation when the id was handed out (engine/scene/handle.h).
#include <cstdint>

namespace engine {

struct HandleId {
  uint32_t index = 0;
  uint32_t generation = 0;  // 0 = null

  [[nodiscard]] bool IsNull() const { return generation == 0; }
  friend bool operator==(HandleId a, HandleId b) = default;
};

}  // namespace engine
