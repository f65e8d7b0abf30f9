/*
 * Maps asset names to files below a root folder, reads them whole and keeps the parsed result
 * under the name it was asked for. Loading a template can re-enter LoadTemplate, because the
 * parser gets this store to fetch nested templates; m_Loading holds the chain of paths in
 * progress.
 */
#include "engine/serial/resource_store.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/core/log.h"
#include "engine/serial/material.h"
#include "engine/serial/object_template.h"

namespace engine {

ResourceStore::ResourceStore(const TypeRegistry& types) : m_Types(types), m_Root(DefaultRoot()) {}

std::filesystem::path ResourceStore::DefaultRoot() {
  if (const char* env = std::getenv("PP_ASSETS_DIR"); env && *env) return env;
  return "assets";
}

std::filesystem::path ResourceStore::Resolve(const std::string& path) const {
  std::filesystem::path p = m_Root / path;
  // Any dot suffix in the last part counts as an extension: "sign.v2" is left as it is and gets no
  // ".json".
  if (!p.has_extension()) p += ".json";
  return p;
}

std::optional<std::string> ResourceStore::ReadText(const std::string& path, std::string* error) const {
  // Asset paths come from level files: refuse anything that climbs out of the asset folder.
  const std::filesystem::path rel(path);
  // Compared part by part, so "a..b" passes while "a/../b" is refused even though it would end up
  // inside the folder.
  if (rel.is_absolute() || std::any_of(rel.begin(), rel.end(), [](const auto& part) { return part == ".."; })) {
    if (error) *error = "the path leaves the asset folder";
    return std::nullopt;
  }
  std::ifstream in(Resolve(path), std::ios::binary);
  if (!in) {
    if (error) *error = "file not found";
    return std::nullopt;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::shared_ptr<const ObjectTemplate> ResourceStore::LoadTemplate(const std::string& path) {
  if (auto it = m_Cache.find(path); it != m_Cache.end()) return it->second;
  const std::string file = Resolve(path).string();
  // A template enters the cache only after it is parsed, so a cycle misses the cache and is caught
  // here: for A holding B holding A, m_Loading is [A, B] when A is asked for again.
  if (std::find(m_Loading.begin(), m_Loading.end(), path) != m_Loading.end())
    return Fail(file + ": the template contains an instance of itself");
  std::string error;
  auto text = ReadText(path, &error);
  if (!text) return Fail(file + ": " + error);
  m_Loading.push_back(path);
  auto tpl = ObjectTemplate::Parse(*text, file, m_Types, this, error);
  // Popped before the result is checked, so a failed path is not taken for a cycle on the next
  // request.
  m_Loading.pop_back();
  if (!tpl) return Fail(error);
  ++m_Loads;
  m_Cache.emplace(path, tpl);
  return tpl;
}

std::nullptr_t ResourceStore::Fail(std::string message) {
  Log::Error(message);
  m_LastError = std::move(message);
  return nullptr;
}

std::shared_ptr<const Material> ResourceStore::LoadMaterial(std::string_view name) {
  if (auto it = m_Materials.find(name); it != m_Materials.end()) return it->second;
  const std::string path = "materials/" + std::string(name);
  const std::string file = Resolve(path).string();
  std::string error;
  std::shared_ptr<const Material> material;
  if (auto text = ReadText(path, &error)) material = Material::Parse(*text, file, error);
  else error = file + ": " + error;
  // Logged directly instead of through Fail, so LastError() speaks of templates only.
  if (!material) Log::Error(error);
  m_Materials.emplace(std::string(name), material);
  return material;
}

}  // namespace engine
