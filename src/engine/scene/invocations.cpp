/*
 * Holds pending calls in one vector sorted by due time, then by sequence number, so the earliest
 * is at the front. Add inserts in place, the cancels erase by owner, and RunDue takes entries from
 * the front, resolving each owner's handle only when its turn comes.
 */
#include "engine/scene/invocations.h"

#include <algorithm>

#include "engine/serial/type_registry.h"

namespace engine {

void InvocationQueue::Add(HandleId owner, const MethodInfo* method, double due) {
  Entry e{owner, method, due, ++m_NextSeq};
  auto it = std::upper_bound(m_Entries.begin(), m_Entries.end(), e,
                             [](const Entry& a, const Entry& b) { return a.due < b.due || (a.due == b.due && a.seq < b.seq); });
  m_Entries.insert(it, e);
}

void InvocationQueue::Cancel(HandleId owner, std::string_view name) {
  std::erase_if(m_Entries, [&](const Entry& e) { return e.owner == owner && e.method->name == name; });
}

void InvocationQueue::CancelOwner(HandleId owner) {
  std::erase_if(m_Entries, [&](const Entry& e) { return e.owner == owner; });
}

bool InvocationQueue::IsInvoking(HandleId owner, std::string_view name) const {
  return std::any_of(m_Entries.begin(), m_Entries.end(),
                     [&](const Entry& e) { return e.owner == owner && e.method->name == name; });
}

void InvocationQueue::RunDue(double now, const HandleTable& handles) {
  // Calls made below number their additions above this mark, so a method rescheduling itself with
  // zero delay cannot keep the loop running.
  const uint64_t lastSeq = m_NextSeq;
  // The queue may change under each call (cancels, new invocations), so look up afresh each time.
  for (;;) {
    auto it = std::find_if(m_Entries.begin(), m_Entries.end(), [&](const Entry& e) { return e.seq <= lastSeq; });
    if (it == m_Entries.end() || it->due > now + 1e-9) return;
    // Copied and erased before the call, which may itself change the vector and invalidate the
    // iterator.
    const Entry e = *it;
    m_Entries.erase(it);
    if (auto* c = static_cast<Component*>(handles.Resolve(e.owner))) e.method->call(*c);
  }
}

}  // namespace engine
