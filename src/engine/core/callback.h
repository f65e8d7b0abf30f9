#pragma once
// Multicast callback lists. A list may be changed while it is being raised: subscribers removed
// during the call are not called afterwards, subscribers added during the call are called from
// the next raise on. Raising an empty list does nothing.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

using SubscriptionId = uint64_t;

template <typename... Args>
class CallbackList {
 public:
  using Fn = std::function<void(Args...)>;

  // Adds a subscriber; `owner` (optional) lets a subscriber remove itself with Remove(owner).
  SubscriptionId Add(Fn fn, const void* owner = nullptr) {
    const SubscriptionId id = ++m_NextId;
    m_Entries.push_back(std::make_unique<Entry>(Entry{id, owner, std::move(fn), true}));
    m_Owners.push_back(owner);
    m_Ids.push_back(id);
    return id;
  }
  // Ids grow with each Add and compaction keeps the order, so the id is found by bisection: a
  // level's subscribers removing themselves one by one stay linear. An id removed already, or
  // not of this list, changes nothing.
  void Remove(SubscriptionId id) { Remove(id, nullptr, false); }
  // As Remove(id), and only if `owner` made that subscription: a subscriber that may be talking
  // to another list than the one it joined (a new instance of the list's holder) removes nothing.
  void Remove(SubscriptionId id, const void* owner) { Remove(id, owner, true); }
  // Scans the owners side by side (not the entries): hundreds of subscribers that each remove
  // themselves (a level's carriers going) stay cheap.
  void RemoveOwner(const void* owner) {
    for (size_t i = 0; i < m_Owners.size(); ++i)
      if (m_Owners[i] == owner && m_Entries[i]->alive) Kill(*m_Entries[i]);
    Compact();
  }
  [[nodiscard]] bool HasSubscribers() const { return m_Entries.size() > m_Dead; }
  [[nodiscard]] size_t Count() const { return m_Entries.size() - m_Dead; }
  void Clear() {
    for (auto& e : m_Entries)
      if (e->alive) Kill(*e);
    Compact();
  }

  // Calls every live subscriber in subscription order.
  void Invoke(Args... args) {
    const size_t n = m_Entries.size();
    ++m_Depth;
    for (size_t i = 0; i < n && i < m_Entries.size(); ++i) {
      // Entries live on the heap and are erased only outside any raise, so this one stays
      // valid even if the callback adds or removes subscribers.
      Entry* e = m_Entries[i].get();
      if (e->alive) e->fn(args...);
    }
    --m_Depth;
    if (m_Dead > 0) Compact();
  }
  void operator()(Args... args) { Invoke(args...); }

 private:
  struct Entry {
    SubscriptionId id;
    const void* owner;
    Fn fn;
    bool alive;
  };
  void Remove(SubscriptionId id, const void* owner, bool checkOwner) {
    const auto it = std::lower_bound(m_Ids.begin(), m_Ids.end(), id);
    if (it == m_Ids.end() || *it != id) return;
    const size_t i = static_cast<size_t>(it - m_Ids.begin());
    if (!m_Entries[i]->alive || (checkOwner && m_Owners[i] != owner)) return;
    Kill(*m_Entries[i]);
    Compact();
  }
  void Kill(Entry& e) {
    e.alive = false;
    ++m_Dead;
    if (m_Depth == 0) e.fn = nullptr;  // its captures go now; during a raise it may be running
  }
  // Dead entries are dropped outside any raise, once they are a quarter of the list (so a run of
  // removals costs each one a constant share, however long the list).
  void Compact() {
    if (m_Depth > 0 || m_Dead == 0 || m_Dead * 4 < m_Entries.size()) return;
    size_t kept = 0;
    for (size_t i = 0; i < m_Entries.size(); ++i) {
      if (!m_Entries[i]->alive) continue;
      m_Entries[kept] = std::move(m_Entries[i]);
      m_Owners[kept] = m_Owners[i];
      m_Ids[kept] = m_Ids[i];
      ++kept;
    }
    m_Entries.resize(kept);
    m_Owners.resize(kept);
    m_Ids.resize(kept);
    m_Dead = 0;
  }
  std::vector<std::unique_ptr<Entry>> m_Entries;
  std::vector<const void*> m_Owners;  // m_Entries[i]->owner, side by side for RemoveOwner
  std::vector<SubscriptionId> m_Ids;  // m_Entries[i]->id, ascending, side by side for Remove
  size_t m_Dead = 0;                  // entries not alive, not yet dropped
  SubscriptionId m_NextId = 0;
  int m_Depth = 0;
};

// An event: a callback list whose Invoke is meant for the owner only. Kept as an alias so that
// game code reads like its design (`LevelLoaded`, `OnCoinUpdated`).
template <typename... Args>
using Event = CallbackList<Args...>;

}  // namespace engine
