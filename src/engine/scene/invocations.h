#pragma once
// Timed invocations of registered component methods, due in game time (scaled seconds). The
// World keeps one queue; components schedule through Component::Invoke.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/scene/handle.h"

namespace engine {

struct MethodInfo;

class InvocationQueue {
 public:
  // Room for more invocations than a level keeps pending (a few at a time, with hundreds of
  // carriers), so scheduling one in play never allocates.
  InvocationQueue() { m_Entries.reserve(64); }

  void Add(HandleId owner, const MethodInfo* method, double due);
  void Cancel(HandleId owner, std::string_view name);
  void CancelOwner(HandleId owner);
  void Clear() { m_Entries.clear(); }
  [[nodiscard]] bool IsInvoking(HandleId owner, std::string_view name) const;
  // Calls every invocation due at `now`, earliest first (ties in scheduling order). Ones
  // scheduled during the pass wait for the next pass, even with a delay of 0.
  // `handles` resolves the owners (an owner destroyed since is skipped).
  void RunDue(double now, const HandleTable& handles);
  [[nodiscard]] size_t Count() const { return m_Entries.size(); }
  // How many invocations were ever added: unchanged between two looks, none was added in between.
  [[nodiscard]] uint64_t Added() const { return m_NextSeq; }
  // Whether `pred(owner)` holds for the owner of a pending invocation.
  template <typename Pred>
  [[nodiscard]] bool AnyOwner(const Pred& pred) const {
    for (const Entry& e : m_Entries)
      if (pred(e.owner)) return true;
    return false;
  }

 private:
  struct Entry {
    HandleId owner;
    const MethodInfo* method;
    double due;
    uint64_t seq;
  };
  std::vector<Entry> m_Entries;  // sorted by (due, seq)
  uint64_t m_NextSeq = 0;
};

}  // namespace engine
