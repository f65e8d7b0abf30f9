#include "engine/scene/handle.h"

#include <cassert>

namespace engine {

HandleId HandleTable::Allocate(void* ptr) {
  uint32_t index;
  if (!m_Free.empty()) {
    index = m_Free.back();
    m_Free.pop_back();
  } else {
    index = static_cast<uint32_t>(m_Slots.size());
    m_Slots.push_back({});
    // The free list can hold every slot, so releasing (in play) never allocates.
    if (m_Free.capacity() < m_Slots.capacity()) m_Free.reserve(m_Slots.capacity());
  }
  m_Slots[index].ptr = ptr;
  // Reused slots lie scattered over the table (a level frees thousands in its own order), and a
  // level's build writes each one long after the table left the cache: fetch the slot the next
  // Allocate will take while the caller builds the rest of its object.
#if defined(__GNUC__) || defined(__clang__)
  if (!m_Free.empty()) __builtin_prefetch(&m_Slots[m_Free.back()], 1);
#endif
  return {index, m_Slots[index].generation};
}

void HandleTable::Release(HandleId id) {
  assert(Resolve(id) != nullptr && "releasing a dead handle");
  Slot& s = m_Slots[id.index];
  s.ptr = nullptr;
  if (++s.generation == 0) s.generation = 1;
  m_Free.push_back(id.index);
}

}  // namespace engine
