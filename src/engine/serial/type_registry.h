#pragma once
// Component types: name, factory, serialized fields and methods callable by name (timed
// invocations, animation events, UI buttons). Each component registers itself next to its class:
//
//   PP_REGISTER_COMPONENT(NPCController) {
//     t.Field("Speed", &NPCController::Speed);
//     t.Method("FixPositions", &NPCController::FixPositions);
//   }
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
  using Resolve = std::function<std::string(GameObject* target)>;  // returns an error or ""
  virtual ~RefContext() = default;
  // `from` is the component holding the field; its object is where a relative path starts.
  // (Template checks apply fields to a detached scratch component, so only the binder that
  // instantiates may touch from.Object().)
  virtual void Defer(Component& from, std::string path, Resolve resolve) = 0;
};

struct FieldInfo {
  std::string name;
  FieldMeta meta;
  // Applies a JSON value to the field; returns an error text ("" on success).
  std::function<std::string(Component&, const nlohmann::json&, RefContext&)> set;
};

struct MethodInfo {
  std::string name;
  std::function<void(Component&)> call;
};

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

  [[nodiscard]] const FieldInfo* FindField(std::string_view n) const;
  [[nodiscard]] const MethodInfo* FindMethod(std::string_view n) const;
};

class TypeRegistry {
 public:
  static TypeRegistry& Get();
  [[nodiscard]] const TypeInfo* Find(std::string_view name) const;
  TypeInfo& ForType(const std::type_info& type);
  [[nodiscard]] std::vector<const TypeInfo*> All() const;

 private:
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
  explicit TypeBuilder(TypeInfo& info) : m_Info(info) {}

  template <typename B>
  TypeBuilder& Base() {
    m_Info.base = &TypeRegistry::Get().ForType(typeid(B));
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

 private:
  template <typename M>
  static std::string Assign(M& field, Component& owner, const nlohmann::json& j, RefContext& ctx) {
    if constexpr (IsRef<M>::value) {
      std::string path;
      if (auto err = serial::ReadRefPath(j, path); !err.empty()) return err;
      if (path.empty()) {
        field = nullptr;
        return "";
      }
      M* slot = &field;
      ctx.Defer(owner, path, [slot](GameObject* target) { return Bind(*slot, target); });
      return "";
    } else if constexpr (std::is_enum_v<M>) {
      int v = 0;
      if (auto err = serial::Read(j, v); !err.empty()) return err;
      field = static_cast<M>(v);
      return "";
    } else if constexpr (IsVector<M>::value) {
      size_t n = 0;
      if (auto err = serial::ReadArray(j, n); !err.empty()) return err;
      field.clear();
      field.resize(n);
      for (size_t i = 0; i < n; ++i)
        if (auto err = Assign(field[i], owner, serial::At(j, i), ctx); !err.empty())
          return "element " + std::to_string(i) + ": " + err;
      return "";
    } else {
      return serial::Read(j, field);
    }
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

  TypeInfo& m_Info;
};

template <typename C>
struct ComponentRegistrar {
  ComponentRegistrar(const char* name, void (*define)(TypeBuilder<C>&)) {
    TypeInfo& info = TypeRegistry::Get().ForType(typeid(C));
    info.name = name;
    if constexpr (std::is_default_constructible_v<C> && !std::is_abstract_v<C>) {
      info.factory = [] { return std::unique_ptr<Component>(new C()); };
    }
    TypeBuilder<C> b(info);
    define(b);
  }
};

}  // namespace engine

#define PP_REGISTER_COMPONENT(Class)                                                         \
  static void PpDefineType_##Class(::engine::TypeBuilder<Class>& t);                         \
  static const ::engine::ComponentRegistrar<Class> s_PpRegistrar_##Class(#Class, &PpDefineType_##Class); \
  static void PpDefineType_##Class([[maybe_unused]] ::engine::TypeBuilder<Class>& t)
