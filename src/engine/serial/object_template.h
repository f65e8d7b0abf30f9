#pragma once
// Object templates: JSON object trees (name, tag, layer, active, transform, components with field
// values, children, instances of other templates with overrides), parsed and checked once and
// instantiated many times.
//
//   { "name": "Carrier", "tag": "Stuckable", "layer": 9, "position": [0,0,0], "rotation": [0,90,0],
//     "components": [ {"type": "NPCController", "fields": {"Speed": 2.5, "Body": "Body"}} ],
//     "children": [ {"template": "templates/Sign", "name": "Sign", "position": [0,2,0],
//                    "overrides": [ {"path": "", "component": "Blink", "fields": {"Rate": 2}} ]} ] }
//
// Object references are paths relative to the object holding the field ("Body/Head", "../Rider");
// a leading "/" starts at the root of the template the field was written in.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/scene/world.h"

namespace engine {

class ResourceStore;
class TypeRegistry;
struct TemplateNode;
struct TypeInfo;

// One object a template builds, as it is written, for checks of a whole tree before it is built.
// Valid during ObjectTemplate::ForEachObject only.
class TemplateObjectView {
 public:
  TemplateObjectView(const TemplateNode& node, const std::string& file) : m_Node(node), m_File(file) {}
  // The file the object is written in and its JSON path there ("" for the root).
  [[nodiscard]] const std::string& File() const { return m_File; }
  [[nodiscard]] std::string_view Where() const;
  // A component of `type` on the object, its own or one of the template it is an instance of.
  [[nodiscard]] bool HasComponent(const TypeInfo& type) const;
  // A "position" was written for the object (or for the root of the template it instances).
  [[nodiscard]] bool HasPosition() const;

 private:
  const TemplateNode& m_Node;
  const std::string& m_File;
};

class ObjectTemplate {
 public:
  // What one template may build, nested templates included. Far above any real level (a carrier
  // is 35 objects nested 9 deep); a template beyond either is refused when it is parsed, with its
  // file and the JSON path where the limit was passed.
  static constexpr size_t kMaxObjects = 100000;
  static constexpr int kMaxDepth = 64;

  ~ObjectTemplate();
  // Parses and checks a template. `file` names the source in error texts; component types are
  // looked up in `types`. Nested templates are loaded through `store` (may be null when the
  // template has no instances). On failure returns null and sets `error` to
  // "<file>: <json path>: <problem>".
  static std::shared_ptr<ObjectTemplate> Parse(std::string_view text, const std::string& file, const TypeRegistry& types,
                                               ResourceStore* store, std::string& error);

  // Creates the object tree under `parent` (a scene root when null), sets fields, binds
  // references, then runs OnCreate/OnEnable in hierarchy order. Returns the root, or null
  // (after logging) when a reference cannot be bound.
  GameObject* Instantiate(World& world, Transform* parent = nullptr) const;

  [[nodiscard]] const std::string& File() const { return m_File; }
  [[nodiscard]] const std::string& RootName() const;
  // Scenes are templates whose root is a list of objects ({"objects": [...]}).
  [[nodiscard]] bool IsScene() const { return m_IsScene; }
  void InstantiateSceneRoots(World& world) const;
  [[nodiscard]] const TemplateNode& Root() const { return *m_Root; }
  // The objects one Instantiate builds, and how deep they nest (a lone root is 1).
  [[nodiscard]] size_t ObjectCount() const { return m_ObjectCount; }
  [[nodiscard]] int Depth() const { return m_Depth; }
  // Calls `visit` for every object Instantiate would build, root first, in hierarchy order
  // (an instance's own children after those of the template it instances).
  void ForEachObject(const std::function<void(const TemplateObjectView&)>& visit) const;

 private:
  ObjectTemplate() = default;
  static std::shared_ptr<ObjectTemplate> ParseUnguarded(std::string_view text, const std::string& file,
                                                        const TypeRegistry& types, ResourceStore* store, std::string& error);
  std::string m_File;
  std::unique_ptr<TemplateNode> m_Root;
  bool m_IsScene = false;
  size_t m_ObjectCount = 0;
  int m_Depth = 0;
};

void InstantiateScene(World& world, const ObjectTemplate& scene);

}  // namespace engine
