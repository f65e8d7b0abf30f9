/*
 * Turns the JSON text of a material asset into a read-only Material, or into one error message.
 * Parse hands the parsed document to ReadMaterial, which checks the keys, resolves the shader name
 * and passes the two arrays to ReadFloats and ReadColors. The readers extend the JSON path as they
 * descend and stop at the first problem; its text goes back up to Parse, which puts the file name
 * in front.
 */
#include "engine/serial/material.h"

#include <nlohmann/json.hpp>

#include "engine/serial/type_registry.h"

namespace engine {

// The match is exact and case-sensitive: "Lit" gives nullopt. A name added here also belongs in
// the list spelled out in ReadMaterial's error.
std::optional<ShadingModel> ShadingModelFromName(std::string_view name) {
  if (name == "lit") return ShadingModel::Lit;
  if (name == "unlit") return ShadingModel::Unlit;
  if (name == "glow") return ShadingModel::Glow;
  if (name == "fill") return ShadingModel::Fill;
  if (name == "outlined") return ShadingModel::Outlined;
  return std::nullopt;
}

namespace {

using nlohmann::json;

// Each reader returns "" or the problem prefixed with its JSON path ("/" for the whole document).
std::string At(const std::string& where, const std::string& problem) { return (where.empty() ? "/" : where) + ": " + problem; }

template <typename T>
std::string ReadMember(const json& j, const char* key, const std::string& where, T& out, bool required) {
  const auto it = j.find(key);
  // A missing optional member leaves `out` untouched, so the initialisers in MaterialFloat and
  // MaterialColor act as the defaults (scale 1, offset 0). A missing required one is reported at
  // the object that lacks it, as in "/floats/0: missing "name"".
  if (it == j.end()) return required ? At(where, std::string("missing \"") + key + "\"") : "";
  if (auto err = serial::Read(*it, out); !err.empty()) return At(where + "/" + key, err);
  return "";
}

// Rejects misspelt optional keys, which ReadMember would otherwise take for absent ones and
// silently replace with defaults.
std::string CheckKeys(const json& j, const std::string& where, std::initializer_list<const char*> known) {
  for (const auto& [key, value] : j.items()) {
    bool ok = false;
    for (const char* k : known) ok = ok || key == k;
    if (!ok) return At(where + "/" + key, "unknown key");
  }
  return "";
}

std::string ReadFloats(const json& list, const std::string& where, std::vector<MaterialFloat>& out) {
  if (!list.is_array()) return At(where, "expected an array");
  // Checked before any element is read, so a fourth float fails the whole list at "/floats"
  // instead of being dropped.
  if (list.size() > Material::kMaxFloats) return At(where, "at most " + std::to_string(Material::kMaxFloats) + " floats");
  for (size_t i = 0; i < list.size(); ++i) {
    // The index is zero-based: a bad scale in the second float is reported at "/floats/1/scale".
    const std::string at = where + "/" + std::to_string(i);
    const json& p = list[i];
    if (!p.is_object()) return At(at, "expected an object");
    if (auto err = CheckKeys(p, at, {"name", "default", "scale", "offset"}); !err.empty()) return err;
    MaterialFloat f;
    if (auto err = ReadMember(p, "name", at, f.name, true); !err.empty()) return err;
    if (auto err = ReadMember(p, "default", at, f.defaultValue, false); !err.empty()) return err;
    if (auto err = ReadMember(p, "scale", at, f.scale, false); !err.empty()) return err;
    if (auto err = ReadMember(p, "offset", at, f.offset, false); !err.empty()) return err;
    // Appending keeps the array's order, which is the order the shading model reads its parameters
    // in.
    out.push_back(std::move(f));
  }
  return "";
}

std::string ReadColors(const json& list, const std::string& where, std::vector<MaterialColor>& out) {
  if (!list.is_array()) return At(where, "expected an array");
  if (list.size() > Material::kMaxColors) return At(where, "at most " + std::to_string(Material::kMaxColors) + " colour");
  for (size_t i = 0; i < list.size(); ++i) {
    const std::string at = where + "/" + std::to_string(i);
    const json& p = list[i];
    if (!p.is_object()) return At(at, "expected an object");
    if (auto err = CheckKeys(p, at, {"name", "default"}); !err.empty()) return err;
    MaterialColor c;
    if (auto err = ReadMember(p, "name", at, c.name, true); !err.empty()) return err;
    if (auto err = ReadMember(p, "default", at, c.defaultValue, false); !err.empty()) return err;
    out.push_back(std::move(c));
  }
  return "";
}

// On an error `m` may be partly filled; Parse then drops it.
std::string ReadMaterial(const json& j, Material& m) {
  if (!j.is_object()) return At("", "expected an object");
  if (auto err = CheckKeys(j, "", {"shader", "floats", "colors"}); !err.empty()) return err;
  std::string shader;
  if (auto err = ReadMember(j, "shader", "", shader, true); !err.empty()) return err;
  const auto model = ShadingModelFromName(shader);
  if (!model) return At("/shader", "unknown shading model \"" + shader + "\" (expected lit, unlit, glow, fill, outlined)");
  m.shader = *model;
  // Only an absent key counts as an empty list; "floats": null reaches ReadFloats and fails there
  // as not an array.
  if (j.contains("floats"))
    if (auto err = ReadFloats(j["floats"], "/floats", m.floats); !err.empty()) return err;
  if (j.contains("colors"))
    if (auto err = ReadColors(j["colors"], "/colors", m.colors); !err.empty()) return err;
  return "";
}

}  // namespace

std::shared_ptr<const Material> Material::Parse(std::string_view text, const std::string& file, std::string& error) {
  // The JSON library throws for numbers it cannot represent even when asked not to; outside
  // input never escapes as an exception.
  try {
    // With exceptions turned off, a syntax error comes back as a discarded value, tested next.
    const json j = json::parse(text.begin(), text.end(), nullptr, false);
    if (j.is_discarded()) {
      error = file + ": not valid JSON";
      return nullptr;
    }
    auto m = std::make_shared<Material>();
    if (auto err = ReadMaterial(j, *m); !err.empty()) {
      error = file + ": " + err;
      return nullptr;
    }
    return m;
  } catch (const json::exception& e) {
    error = file + ": not valid JSON: " + e.what();
    return nullptr;
  }
}

}  // namespace engine
