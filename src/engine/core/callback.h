#pragma once
// Multicast callback lists. A list may be changed while it is being raised: subscribers removed
// during the call are not called afterwards, subscribers added during the call are called from
// the next raise on. Raising an empty list does nothing.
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
    return id;
  }
  void Remove(SubscriptionId id) {
    for (auto& e : m_Entries)
      if (e->id == id) e->alive = false;
    Compact();
  }
  void RemoveOwner(const void* owner) {
    for (auto& e : m_Entries)
      if (e->owner == owner) e->alive = false;
    Compact();
  }
  [[nodiscard]] bool HasSubscribers() const {
    for (const auto& e : m_Entries)
      if (e->alive) return true;
    return false;
  }
  [[nodiscard]] size_t Count() const {
    size_t n = 0;
    for (const auto& e : m_Entries) n += e->alive ? 1 : 0;
    return n;
  }
  void Clear() {
    for (auto& e : m_Entries) e->alive = false;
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
    Compact();
  }
  void operator()(Args... args) { Invoke(args...); }

 private:
  struct Entry {
    SubscriptionId id;
    const void* owner;
    Fn fn;
    bool alive;
  };
  void Compact() {
    if (m_Depth > 0) return;
    std::erase_if(m_Entries, [](const std::unique_ptr<Entry>& e) { return !e->alive; });
  }
  std::vector<std::unique_ptr<Entry>> m_Entries;
  SubscriptionId m_NextId = 0;
  int m_Depth = 0;
};

// An event: a callback list whose Invoke is meant for the owner only. Kept as an alias so that
// game code reads like its design (`LevelLoaded`, `OnCoinUpdated`).
template <typename... Args>
using Event = CallbackList<Args...>;

}  // namespace engine
