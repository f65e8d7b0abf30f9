#pragma once
// Generation-checked handles. Every GameObject and Component owns one slot in its World's table;
// destroying it bumps the slot's generation, so every Ref to it reads as null from then on.
// Raw pointers obtained from a Ref are valid only inside the current call, and a Ref is read only
// while its World lives.
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "engine/core/handle_id.h"

namespace engine {

class Component;
class GameObject;

class HandleTable {
 public:
  // Inline: a level's build hands out a slot for each of its thousands of objects and
  // components, and its teardown gives them all back. Freed slots are reused last freed first.
  HandleId Allocate(void* ptr) {
    if (m_Free.empty()) return AllocateNew(ptr);
    const uint32_t index = m_Free.back();
    m_Free.pop_back();
    Slot& s = m_Slots[index];
    s.ptr = ptr;
    // Reused slots lie scattered over the table (a level frees thousands in its own order), and a
    // level's build writes each one long after the table left the cache: fetch the slot the next
    // Allocate will take while the caller builds the rest of its object.
#if defined(__GNUC__) || defined(__clang__)
    if (!m_Free.empty()) __builtin_prefetch(&m_Slots[m_Free.back()], 1);
#endif
    return {index, s.generation};
  }
  void Release(HandleId id) {
    assert(Resolve(id) != nullptr && "releasing a dead handle");
    Slot& s = m_Slots[id.index];
    s.ptr = nullptr;
    if (++s.generation == 0) s.generation = 1;
    m_Free.push_back(id.index);  // never grows: it has room for every slot
  }
  // Asks for the slot of `id` ahead of a Release or Resolve of it (a walk over many handles).
  void Prefetch(HandleId id) const {
#if defined(__GNUC__) || defined(__clang__)
    if (id.index < m_Slots.size()) __builtin_prefetch(&m_Slots[id.index]);
#else
    (void)id;
#endif
  }
  [[nodiscard]] void* Resolve(HandleId id) const {
    if (id.generation == 0 || id.index >= m_Slots.size()) return nullptr;
    const Slot& s = m_Slots[id.index];
    return s.generation == id.generation ? s.ptr : nullptr;
  }

 private:
  struct Slot {
    void* ptr = nullptr;
    uint32_t generation = 1;
  };
  // A new slot at the end of the table (no free one to reuse).
  HandleId AllocateNew(void* ptr);
  std::vector<Slot> m_Slots;
  std::vector<uint32_t> m_Free;
};

// A weak, generation-checked reference to a GameObject or a Component (or a subclass).
template <typename T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : m_Table(p ? &p->Handles() : nullptr), m_Id(p ? p->Handle() : HandleId{}) {}
  template <typename U>
    requires std::is_convertible_v<U*, T*>
  Ref(const Ref<U>& other) : m_Table(other.Table()), m_Id(other.Id()) {}

  // Null once the object is destroyed (swept at the end of the frame).
  [[nodiscard]] T* Get() const {
    if (!m_Table) return nullptr;
    void* p = m_Table->Resolve(m_Id);
    if (!p) return nullptr;
    if constexpr (std::is_same_v<T, GameObject>) {
      return static_cast<GameObject*>(p);
    } else {
      return static_cast<T*>(static_cast<Component*>(p));
    }
  }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  [[nodiscard]] bool IsAlive() const { return Get() != nullptr; }
  [[nodiscard]] HandleId Id() const { return m_Id; }
  [[nodiscard]] const HandleTable* Table() const { return m_Table; }
  void Reset() {
    m_Table = nullptr;
    m_Id = {};
  }

  friend bool operator==(const Ref& a, const Ref& b) { return a.m_Id == b.m_Id && a.m_Table == b.m_Table; }
  friend bool operator==(const Ref& a, std::nullptr_t) { return !a.IsAlive(); }

  // Builds a Ref from an id of `table` whose referent is known to be a T.
  static Ref FromId(const HandleTable& table, HandleId id) {
    Ref r;
    r.m_Table = &table;
    r.m_Id = id;
    return r;
  }

 private:
  const HandleTable* m_Table = nullptr;
  HandleId m_Id;
};

}  // namespace engine
