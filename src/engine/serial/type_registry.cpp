/*
 * Keeps the table of component types and reads JSON values into plain C++ ones. A C++ type may get
 * an entry through ForType, for instance as a base class, before Claim gives it a registered name.
 * Type ids come from one locked table shared by the process, while the entries belong to each
 * registry. The JSON readers return an error text, empty on success, so a caller can pass a
 * failure straight up.
 */
#include "engine/serial/type_registry.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <mutex>
#include <unordered_map>
#include <limits>

#include "engine/core/euler.h"
#include "engine/core/log.h"

namespace engine {
namespace {
// A type's id names its C++ type in the whole process, whichever registry holds it:
// ComponentCast keeps one table per asked class for the components of every registry. Like
// typeid, it is a property of the program, not state of a World; types are few, so ids are small.
struct TypeIds {
  std::mutex lock;
  std::unordered_map<std::type_index, uint32_t> ids;
};
TypeIds& AllTypeIds() {
  static TypeIds ids;
  return ids;
}
uint32_t TypeIdOf(const std::type_index& type) {
  TypeIds& t = AllTypeIds();
  const std::scoped_lock guard(t.lock);
  // The table's size before the insertion becomes the new id, so ids run 0, 1, 2 without gaps; a
  // type already present keeps the id it has.
  return t.ids.try_emplace(type, static_cast<uint32_t>(t.ids.size())).first->second;
}
}  // namespace

size_t TypeIdCount() {
  TypeIds& t = AllTypeIds();
  const std::scoped_lock guard(t.lock);
  return t.ids.size();
}

const FieldInfo* TypeInfo::FindField(std::string_view n) const {
  // Walks from the type itself up its base chain, so a field of a derived class hides one of the
  // same name in its base.
  for (const TypeInfo* t = this; t; t = t->base)
    for (const auto& f : t->fields)
      if (f.name == n) return &f;
  return nullptr;
}

const MethodInfo* TypeInfo::FindMethod(std::string_view n) const {
  for (const TypeInfo* t = this; t; t = t->base)
    for (const auto& m : t->methods)
      if (m.name == n) return &m;
  return nullptr;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
  // An entry without a factory, such as an abstract class, is passed over even when it is
  // registered, since a template could not create it.
  for (const auto& t : m_Types)
    if (t->registered && t->factory && t->name == name) return t.get();
  return nullptr;
}

TypeInfo& TypeRegistry::ForType(const std::type_info& type) {
  const std::type_index idx(type);
  for (auto& t : m_Types)
    if (t->type == idx) return *t;
  auto info = std::make_unique<TypeInfo>();
  info->type = idx;
  info->name = type.name();
  info->id = TypeIdOf(idx);
  // Entries are held by pointer, so references returned here and the `base` links between types
  // stay valid when the vector grows.
  m_Types.push_back(std::move(info));
  return *m_Types.back();
}

TypeInfo* TypeRegistry::Claim(const std::type_info& type, std::string_view name, bool& already) {
  const std::type_index idx(type);
  already = false;
  for (const auto& t : m_Types) {
    // Entries known only as C++ types carry a name from type.name(), which must not block a
    // registration.
    if (!t->registered) continue;
    // The exact pair is tested first, because each of the two conflict tests below would also
    // match it and refuse a harmless repeat.
    if (t->type == idx && t->name == name) {
      already = true;
      return t.get();
    }
    if (t->type == idx) {
      Log::Errorf("component type \"{}\" is already registered as \"{}\": the second name is refused", name, t->name);
      return nullptr;
    }
    if (t->name == name) {
      Log::Errorf("component type \"{}\" is registered twice: a second C++ type ({}) is refused", name, type.name());
      return nullptr;
    }
  }
  // Reuses the entry if the type was already seen as a base, so existing links to it now lead to
  // the registered type.
  TypeInfo& info = ForType(type);
  info.name = std::string(name);
  info.registered = true;
  return &info;
}

std::vector<const TypeInfo*> TypeRegistry::All() const {
  std::vector<const TypeInfo*> out;
  for (const auto& t : m_Types) out.push_back(t.get());
  return out;
}

namespace serial {
namespace {
const char* KindName(const nlohmann::json& j) { return j.type_name(); }
std::string Expected(const char* what, const nlohmann::json& j) { return std::string("expected ") + what + ", found " + KindName(j); }

// Elements are written as they are read, so a failure at the third leaves the first two changed.
// The field setters in TypeBuilder decode into a temporary, which keeps the component's old value
// intact.
template <int N>
std::string ReadFloats(const nlohmann::json& j, float* out) {
  if (!j.is_array() || j.size() != N) return Expected((std::to_string(N) + " numbers").c_str(), j);
  for (int i = 0; i < N; ++i) {
    if (auto err = Read(j[static_cast<size_t>(i)], out[i]); !err.empty()) return err;
  }
  return "";
}
}  // namespace

std::string Read(const nlohmann::json& j, bool& out) {
  if (!j.is_boolean()) return Expected("a boolean", j);
  out = j.get<bool>();
  return "";
}

std::string Read(const nlohmann::json& j, int& out) {
  if (j.is_number_integer()) {
    const int64_t v = j.get<int64_t>();
    // Compared in 64 bits before narrowing, so 2147483648 is refused instead of wrapping to a
    // negative int. A value written as 2.0 is a float to the JSON library and never gets here.
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return "integer out of range";
    out = static_cast<int>(v);
    return "";
  }
  if (j.is_number_unsigned()) {
    const uint64_t v = j.get<uint64_t>();
    if (v > static_cast<uint64_t>(std::numeric_limits<int>::max())) return "integer out of range";
    out = static_cast<int>(v);
    return "";
  }
  return Expected("an integer", j);
}

std::string Read(const nlohmann::json& j, double& out) {
  if (!j.is_number()) return Expected("a number", j);
  out = j.get<double>();
  if (!std::isfinite(out)) return "number is not finite";
  return "";
}

std::string Read(const nlohmann::json& j, float& out) {
  double d = 0;
  if (auto err = Read(j, d); !err.empty()) return err;
  // Tested as a double before the cast: 1e39 is a finite double but lies beyond the largest float,
  // about 3.4e38.
  if (std::abs(d) > std::numeric_limits<float>::max()) return "number out of range";
  out = static_cast<float>(d);
  return "";
}

std::string Read(const nlohmann::json& j, std::string& out) {
  if (!j.is_string()) return Expected("a string", j);
  out = j.get<std::string>();
  return "";
}

std::string Read(const nlohmann::json& j, glm::vec2& out) { return ReadFloats<2>(j, &out.x); }
std::string Read(const nlohmann::json& j, glm::vec3& out) { return ReadFloats<3>(j, &out.x); }
std::string Read(const nlohmann::json& j, glm::vec4& out) { return ReadFloats<4>(j, &out.x); }

std::string Read(const nlohmann::json& j, glm::quat& out) {
  // The array's length chooses the reading: three numbers are Euler degrees, four a quaternion.
  if (j.is_array() && j.size() == 3) {
    glm::vec3 e;
    if (auto err = Read(j, e); !err.empty()) return err;
    out = QuatFromEuler(e);
    return "";
  }
  glm::vec4 v;
  if (auto err = ReadFloats<4>(j, &v.x); !err.empty()) return "expected Euler degrees [x,y,z] or a quaternion [x,y,z,w]";
  // The constructor takes w first while the JSON has it last. Normalizing lets authored values be
  // of other lengths: [0,0,0,2] becomes the identity rotation.
  out = glm::normalize(glm::quat(v.w, v.x, v.y, v.z));
  return "";
}

std::string ReadRefPath(const nlohmann::json& j, std::string& path) {
  // Null gives the same empty path as "", which TypeBuilder turns into a null reference without
  // deferring anything.
  if (j.is_null()) {
    path.clear();
    return "";
  }
  if (j.is_string()) {
    path = j.get<std::string>();
    return "";
  }
  if (j.is_object() && j.contains("ref") && j["ref"].is_string()) {
    path = j["ref"].get<std::string>();
    return "";
  }
  return Expected("an object path", j);
}

std::string ReadArray(const nlohmann::json& j, size_t& count) {
  if (!j.is_array()) return Expected("an array", j);
  count = j.size();
  return "";
}

// The header knows the JSON type by forward declaration only, so its templates reach list elements
// through this function. `i` must be below the count ReadArray gave.
const nlohmann::json& At(const nlohmann::json& j, size_t i) { return j[i]; }

}  // namespace serial
}  // namespace engine
