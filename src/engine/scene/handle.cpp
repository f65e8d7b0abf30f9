#include "engine/scene/handle.h"

namespace engine {

HandleId HandleTable::AllocateNew(void* ptr) {
  const auto index = static_cast<uint32_t>(m_Slots.size());
  m_Slots.push_back({ptr, 1});
  // The free list can hold every slot, so releasing (in play) never allocates.
  if (m_Free.capacity() < m_Slots.capacity()) m_Free.reserve(m_Slots.capacity());
  return {index, m_Slots[index].generation};
}

}  // namespace engine
