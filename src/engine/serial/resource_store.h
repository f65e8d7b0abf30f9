#pragma once
// Loads assets by path below a root folder ("Levels/Level001" -> <root>/Levels/Level001.json)
// and keeps every parsed template for the rest of the run. A failed load logs one error naming
// the file, the JSON path and the problem, returns null, and is retried on the next request.
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

class ObjectTemplate;
class TypeRegistry;
struct Material;

class ResourceStore {
 public:
  // Templates' component types are looked up in `types`, which must outlive the store.
  explicit ResourceStore(const TypeRegistry& types);
  void SetRoot(std::filesystem::path root) { m_Root = std::move(root); }
  [[nodiscard]] const std::filesystem::path& Root() const { return m_Root; }

  std::shared_ptr<const ObjectTemplate> LoadTemplate(const std::string& path);
  std::shared_ptr<const ObjectTemplate> LoadScene(const std::string& name) { return LoadTemplate("scenes/" + name); }
  // The material "materials/<name>". Unlike templates, a material that fails to load is reported
  // once and stays null for the run: the renderer asks for every renderer of every frame.
  std::shared_ptr<const Material> LoadMaterial(std::string_view name);
  // Raw text of an asset file (".json" is not added when the path has an extension).
  std::optional<std::string> ReadText(const std::string& path, std::string* error = nullptr) const;
  [[nodiscard]] std::filesystem::path Resolve(const std::string& path) const;
  [[nodiscard]] size_t LoadCount() const { return m_Loads; }
  // The message of the last load that failed (file, JSON path and problem, as logged); empty
  // until one fails. A later success does not clear it.
  [[nodiscard]] const std::string& LastError() const { return m_LastError; }

  // The asset folder used when none is given: $PP_ASSETS_DIR, else ./assets next to the binary.
  static std::filesystem::path DefaultRoot();

 private:
  // Logs the message, keeps it as LastError() and gives the null of a failed load.
  std::nullptr_t Fail(std::string message);

  const TypeRegistry& m_Types;
  std::filesystem::path m_Root;
  std::unordered_map<std::string, std::shared_ptr<const ObjectTemplate>> m_Cache;
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, std::shared_ptr<const Material>, NameHash, std::equal_to<>> m_Materials;
  std::vector<std::string> m_Loading;  // paths being parsed: a template that contains itself is refused
  size_t m_Loads = 0;
  std::string m_LastError;
};

}  // namespace engine
