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
#include <memory>
#include <string>
#include <string_view>

#include "engine/scene/world.h"

namespace engine {

class ResourceStore;
struct TemplateNode;

class ObjectTemplate {
 public:
  ~ObjectTemplate();
  // Parses and checks a template. `file` names the source in error texts. Nested templates are
  // loaded through `store` (may be null when the template has no instances). On failure returns
  // null and sets `error` to "<file>: <json path>: <problem>".
  static std::shared_ptr<ObjectTemplate> Parse(std::string_view text, const std::string& file, ResourceStore* store,
                                               std::string& error);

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

 private:
  ObjectTemplate() = default;
  static std::shared_ptr<ObjectTemplate> ParseUnguarded(std::string_view text, const std::string& file, ResourceStore* store,
                                                        std::string& error);
  std::string m_File;
  std::unique_ptr<TemplateNode> m_Root;
  bool m_IsScene = false;
};

void InstantiateScene(World& world, const ObjectTemplate& scene);

}  // namespace engine
