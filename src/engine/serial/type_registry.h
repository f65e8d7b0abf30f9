#pragma once
// Component types: name, factory, serialized fields and methods callable by name (timed
// invocations, animation events, UI buttons).
//
// Each component class declares its type definition next to the class, in its header, and
// defines it in its .cpp (PP_COMPONENT_TYPE, component.h):
//
//   PP_COMPONENT_TYPE(NPCController) {
//     t.Field("Speed", &NPCController::Speed);
//     t.Method("FixPositions", &NPCController::FixPositions);
//   }
//
// Nothing registers itself: each library has one registration list (engine/engine_types.h,
// game_types.h) that adds its types by name, and the app calls the lists once at start-up on the
// registry of its services table.
#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/scene/game_object.h"
#include "engine/serial/field_meta.h"

namespace engine {

// Collects object-path references while a template is instantiated; they resolve once the
// whole tree exists. Paths are relative to the object that holds the component ("Body/Head",
// "../Marker"); a leading "/" starts at the template's root.
class RefContext {
 public:
  // Sets the field at `slot` to `target` (or to one of its components); returns an error or "".
  // A plain function and the field's address rather than a closure: a level defers thousands of
  // references, and each closure was a heap object to make, move and free.
  struct Resolve {
    std::string (*bind)(void* slot, GameObject* target) = nullptr;
    void* slot = nullptr;
    std::string operator()(GameObject* target) const { return bind(slot, target); }
  };
  virtual ~RefContext() = default;
  // `from` is the component holding the field; its object is where a relative path starts.
  // (Template checks apply fields to a detached scratch component, so only the binder that
  // instantiates may touch from.Object().) `path` is read during the call only.
  virtual void Defer(Component& from, std::string_view path, Resolve resolve) = 0;
};

struct FieldInfo {
  // Sets the field to a value decoded before; references are deferred to the context as `set`
  // defers them.
  using Apply = std::function<void(Component&, RefContext&)>;
  std::string name;
  FieldMeta meta;
  // Applies a JSON value to the field; returns an error text ("" on success).
  std::function<std::string(Component&, const nlohmann::json&, RefContext&)> set;
  // Decodes a JSON value once into `out`, which then sets the field as `set` would with that
  // value, on any number of components (a template decodes its values when it is parsed, not
  // for each object it builds). Returns an error text ("" on success). Empty for a field with a
  // reader of its own: such a field is set from JSON each time.
  std::function<std::string(const nlohmann::json&, Apply& out)> decode;
};

struct MethodInfo {
  std::string name;
  std::function<void(Component&)> call;
};

// How many type ids (TypeInfo::id) have been given out in the process so far.
[[nodiscard]] size_t TypeIdCount();

struct TypeInfo {
  std::string name;
  std::type_index type = typeid(void);
  std::function<std::unique_ptr<Component>()> factory;  // empty for unregistered types
  std::vector<FieldInfo> fields;
  std::vector<MethodInfo> methods;
  // Checks of a whole component's values, run when a template is loaded; each returns an
  // error text ("" when the values are acceptable).
  std::vector<std::function<std::string(const Component&)>> checks;
  const TypeInfo* base = nullptr;
  bool registered = false;  // added by a registration list (else only known as a C++ type)
  uint8_t frameHooks = kAllFrameHooks;  // FrameHook bits of the registered class
  uint32_t id = 0;  // small and unique per C++ type in the process (ComponentCast's tables are indexed by it)

  [[nodiscard]] const FieldInfo* FindField(std::string_view n) const;
  [[nodiscard]] const MethodInfo* FindMethod(std::string_view n) const;
};

template <typename C>
class TypeBuilder;

class TypeRegistry {
 public:
  TypeRegistry() = default;
  TypeRegistry(const TypeRegistry&) = delete;
  TypeRegistry& operator=(const TypeRegistry&) = delete;

  // Adds component class C under `name` with the fields, methods and checks of its
  // PP_COMPONENT_TYPE definition. A name that another type already has, or a second name for
  // the same type, is refused with one error line: false, and the registry keeps what it had.
  // Adding C again under its own name changes nothing and is true.
  template <typename C>
  bool Add(std::string_view name);

  // A registered type that templates can create, by name; null when there is none.
  [[nodiscard]] const TypeInfo* Find(std::string_view name) const;
  // The entry of a C++ type, made on first use (unregistered types get an unnamed entry).
  TypeInfo& ForType(const std::type_info& type);
  [[nodiscard]] std::vector<const TypeInfo*> All() const;

 private:
  // The entry of `type` under `name` (`already` when it was registered so before), or null
  // (logged) when the name belongs to another type or the type to another name.
  TypeInfo* Claim(const std::type_info& type, std::string_view name, bool& already);

  std::vector<std::unique_ptr<TypeInfo>> m_Types;
};

namespace serial {
// Readers from JSON into plain values; each returns an error text or "".
std::string Read(const nlohmann::json& j, bool& out);
std::string Read(const nlohmann::json& j, int& out);
std::string Read(const nlohmann::json& j, float& out);
std::string Read(const nlohmann::json& j, double& out);
std::string Read(const nlohmann::json& j, std::string& out);
std::string Read(const nlohmann::json& j, glm::vec2& out);
std::string Read(const nlohmann::json& j, glm::vec3& out);
std::string Read(const nlohmann::json& j, glm::vec4& out);
std::string Read(const nlohmann::json& j, glm::quat& out);  // [x,y,z] Euler degrees or [x,y,z,w]
std::string ReadRefPath(const nlohmann::json& j, std::string& path);  // "path" or {"ref":"path"} or null
std::string ReadArray(const nlohmann::json& j, size_t& count);
const nlohmann::json& At(const nlohmann::json& j, size_t i);
}  // namespace serial

template <typename T>
struct IsRef : std::false_type {};
template <typename T>
struct IsRef<Ref<T>> : std::true_type {
  using Target = T;
};

template <typename T>
struct IsVector : std::false_type {};
template <typename T>
struct IsVector<std::vector<T>> : std::true_type {};

template <typename C>
class TypeBuilder {
 public:
  TypeBuilder(TypeRegistry& registry, TypeInfo& info) : m_Registry(registry), m_Info(info) {}

  template <typename B>
  TypeBuilder& Base() {
    m_Info.base = &m_Registry.ForType(typeid(B));
    return *this;
  }

  template <typename M>
  TypeBuilder& Field(std::string name, M C::*member, FieldMeta meta = {}) {
    FieldInfo f;
    f.name = std::move(name);
    f.meta = meta;
    f.set = [member](Component& c, const nlohmann::json& j, RefContext& ctx) -> std::string {
      return Assign(static_cast<C&>(c).*member, c, j, ctx);
    };
    f.decode = [member](const nlohmann::json& j, FieldInfo::Apply& out) -> std::string {
      typename Decoded<M>::Type value{};
      if (auto err = Decode<M>(j, value); !err.empty()) return err;
      out = [member, value = std::move(value)](Component& c, RefContext& ctx) {
        Put(static_cast<C&>(c).*member, c, value, ctx);
      };
      return "";
    };
    m_Info.fields.push_back(std::move(f));
    return *this;
  }

  // A load-time check of the values a template gives this component.
  TypeBuilder& Check(std::function<std::string(const C&)> check) {
    m_Info.checks.push_back([check = std::move(check)](const Component& c) { return check(static_cast<const C&>(c)); });
    return *this;
  }

  TypeBuilder& Method(std::string name, void (C::*fn)()) {
    m_Info.methods.push_back({std::move(name), [fn](Component& c) { (static_cast<C&>(c).*fn)(); }});
    return *this;
  }

  // A field with a reader of its own (a value that is not a plain member type).
  TypeBuilder& CustomField(FieldInfo field) {
    m_Info.fields.push_back(std::move(field));
    return *this;
  }

 private:
  template <typename M>
  static std::string Assign(M& field, Component& owner, const nlohmann::json& j, RefContext& ctx) {
    typename Decoded<M>::Type value{};
    if (auto err = Decode<M>(j, value); !err.empty()) return err;
    Put(field, owner, value, ctx);
    return "";
  }

  // A field's value as decoded once: a reference is kept as its path (bound per instance), a
  // list element by element, anything else as the member's own type.
  template <typename M>
  struct Decoded {
    using Type = M;
  };
  template <typename T>
  struct Decoded<Ref<T>> {
    using Type = std::string;
  };
  template <typename T>
  struct Decoded<std::vector<T>> {
    using Type = std::vector<typename Decoded<T>::Type>;
  };

  // Reads a field's JSON value; returns an error text or "".
  template <typename M>
  static std::string Decode(const nlohmann::json& j, typename Decoded<M>::Type& out) {
    if constexpr (IsRef<M>::value) {
      return serial::ReadRefPath(j, out);
    } else if constexpr (std::is_enum_v<M>) {
      int v = 0;
      if (auto err = serial::Read(j, v); !err.empty()) return err;
      out = static_cast<M>(v);
      return "";
    } else if constexpr (IsVector<M>::value) {
      size_t n = 0;
      if (auto err = serial::ReadArray(j, n); !err.empty()) return err;
      out.clear();
      out.resize(n);
      for (size_t i = 0; i < n; ++i)
        if (auto err = Decode<typename M::value_type>(serial::At(j, i), out[i]); !err.empty())
          return "element " + std::to_string(i) + ": " + err;
      return "";
    } else {
      return serial::Read(j, out);
    }
  }

  // Sets a field to a decoded value; a reference is deferred to `ctx` (null when its path is empty).
  template <typename M>
  static void Put(M& field, Component& owner, const typename Decoded<M>::Type& value, RefContext& ctx) {
    if constexpr (IsRef<M>::value) {
      if (value.empty()) {
        field = nullptr;
        return;
      }
      ctx.Defer(owner, value, {&BindSlot<typename IsRef<M>::Target>, &field});
    } else if constexpr (IsVector<M>::value && !std::is_same_v<M, typename Decoded<M>::Type>) {
      field.clear();
      field.resize(value.size());
      for (size_t i = 0; i < value.size(); ++i) Put(field[i], owner, value[i], ctx);
    } else {
      field = value;
    }
  }

  template <typename T>
  static std::string BindSlot(void* slot, GameObject* target) {
    return Bind(*static_cast<Ref<T>*>(slot), target);
  }

  template <typename T>
  static std::string Bind(Ref<T>& slot, GameObject* target) {
    if constexpr (std::is_same_v<T, GameObject>) {
      slot = target;
      return "";
    } else {
      T* c = target->GetComponent<T>();
      if (!c) return std::string("the object \"") + target->Name() + "\" has no component of the field's type";
      slot = c;
      return "";
    }
  }

  TypeRegistry& m_Registry;
  TypeInfo& m_Info;
};

template <typename C>
bool TypeRegistry::Add(std::string_view name) {
  static_assert(std::is_base_of_v<Component, C>, "only components are registered");
  bool already = false;
  TypeInfo* info = Claim(typeid(C), name, already);
  if (!info) return false;
  if (already) return true;
  info->frameHooks = FrameHooksOf<C>();
  if constexpr (std::is_default_constructible_v<C> && !std::is_abstract_v<C>) {
    info->factory = [] { return std::unique_ptr<Component>(new C()); };
  }
  TypeBuilder<C> b(*this, *info);
  DefineType(b);  // the class's PP_COMPONENT_TYPE, found next to the class by its argument's type
  return true;
}

}  // namespace engine
