#include "engine/serial/object_template.h"

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/serial/resource_store.h"
#include "engine/serial/type_registry.h"

namespace engine {

using nlohmann::json;

struct FieldSet {
  const FieldInfo* field;
  json value;
  std::string where;  // JSON path, for errors found while binding
  FieldInfo::Apply apply;  // the value decoded when the template was parsed; empty: set from `value`
};

struct ComponentNode {
  const TypeInfo* type = nullptr;
  bool enabled = true;
  std::vector<FieldSet> fields;
};

struct OverrideNode {
  std::string path;
  const TypeInfo* type = nullptr;
  std::vector<FieldSet> fields;
  std::string where;
};

struct TemplateNode {
  std::string name = "Object";
  std::optional<std::string> tag;
  std::optional<int> layer;
  std::optional<bool> active;
  std::optional<glm::vec3> position;
  std::optional<glm::quat> rotation;
  std::optional<glm::vec3> scale;
  std::vector<ComponentNode> components;
  std::vector<TemplateNode> children;
  std::shared_ptr<const ObjectTemplate> instanceOf;
  std::vector<OverrideNode> overrides;
  bool nameGiven = false;
  std::string where;  // JSON path in its file ("" for the root)
};

namespace {

struct ParseError {
  std::string where;
  std::string what;
};

// A RefContext that only checks paths syntactically at parse time.
class NullRefs final : public RefContext {
 public:
  void Defer(Component&, std::string_view, Resolve) override {}
};

class Parser {
 public:
  Parser(const std::string& file, const TypeRegistry& types, ResourceStore* store) : m_File(file), m_Types(types), m_Store(store) {}

  // `depth` counts the objects from the template's root down to this one (the root is 1).
  bool Node(const json& j, const std::string& where, TemplateNode& out, int depth = 1) {
    if (!j.is_object()) return Fail(where, "expected an object");
    out.where = where;
    // Counted before the children, so a tree past the limit stops at the first object beyond it.
    if (!j.contains("template") && !CountObjects(where, 1)) return false;
    for (const auto& [key, value] : j.items()) {
      const std::string at = where + "/" + key;
      if (key == "name") {
        if (!Str(value, at, out.name)) return false;
        out.nameGiven = true;
      } else if (key == "tag") {
        std::string t;
        if (!Str(value, at, t)) return false;
        out.tag = t;
      } else if (key == "layer") {
        int l = 0;
        if (!Value(value, at, l)) return false;
        if (l < 0 || l > 31) return Fail(at, "layer must be 0 to 31");
        out.layer = l;
      } else if (key == "active") {
        bool a = true;
        if (!Value(value, at, a)) return false;
        out.active = a;
      } else if (key == "position") {
        glm::vec3 v;
        if (!Value(value, at, v)) return false;
        out.position = v;
      } else if (key == "rotation") {
        glm::quat q;
        if (!Value(value, at, q)) return false;
        out.rotation = q;
      } else if (key == "scale") {
        glm::vec3 v;
        if (!Value(value, at, v)) return false;
        out.scale = v;
      } else if (key == "components") {
        if (!Components(value, at, out.components)) return false;
      } else if (key == "children") {
        if (!value.is_array()) return Fail(at, "expected an array");
        if (!value.empty() && depth >= ObjectTemplate::kMaxDepth)
          return Fail(at, fmt::format("objects are nested more than {} deep (the limit)", ObjectTemplate::kMaxDepth));
        out.children.resize(value.size());
        for (size_t i = 0; i < value.size(); ++i)
          if (!Node(value[i], at + "/" + std::to_string(i), out.children[i], depth + 1)) return false;
      } else if (key == "template") {
        std::string path;
        if (!Str(value, at, path)) return false;
        if (!m_Store) return Fail(at, "templates cannot be nested here");
        out.instanceOf = m_Store->LoadTemplate(path);
        if (!out.instanceOf) return Fail(at, "cannot load the template \"" + path + "\"");
        if (depth - 1 + out.instanceOf->Depth() > ObjectTemplate::kMaxDepth)
          return Fail(at, fmt::format("with the template \"{}\" objects are nested more than {} deep (the limit)", path,
                                      ObjectTemplate::kMaxDepth));
        if (!CountObjects(at, out.instanceOf->ObjectCount())) return false;
      } else if (key == "overrides") {
        if (!Overrides(value, at, out.overrides)) return false;
      } else if (key == "comment") {
        // Authoring notes.
      } else {
        return Fail(at, "unknown key");
      }
    }
    if (!out.overrides.empty() && !out.instanceOf) return Fail(where + "/overrides", "overrides need a \"template\"");
    return true;
  }

  std::string Message() const { return m_File + ": " + (m_Error.where.empty() ? "/" : m_Error.where) + ": " + m_Error.what; }
  [[nodiscard]] size_t Objects() const { return m_Objects; }

 private:
  bool CountObjects(const std::string& where, size_t added) {
    m_Objects += added;
    if (m_Objects <= ObjectTemplate::kMaxObjects) return true;
    return Fail(where, fmt::format("the template builds more than {} objects (the limit), nested templates included",
                                   ObjectTemplate::kMaxObjects));
  }

  bool Fail(const std::string& where, std::string what) {
    m_Error = {where, std::move(what)};
    return false;
  }
  bool Str(const json& j, const std::string& at, std::string& out) { return Value(j, at, out); }
  template <typename T>
  bool Value(const json& j, const std::string& at, T& out) {
    if (auto err = serial::Read(j, out); !err.empty()) return Fail(at, err);
    return true;
  }

  const TypeInfo* Type(const json& j, const std::string& at) {
    std::string name;
    if (!Str(j, at, name)) return nullptr;
    const TypeInfo* t = m_Types.Find(name);
    if (!t) Fail(at, "unknown component \"" + name + "\"");
    return t;
  }

  bool Fields(const json& j, const std::string& at, const TypeInfo& type, std::vector<FieldSet>& out, bool whole) {
    if (!j.is_object()) return Fail(at, "expected an object of fields");
    // Check every value's type on a scratch instance; the component's hooks never run.
    auto scratch = type.factory();
    NullRefs refs;
    for (const auto& [name, value] : j.items()) {
      const std::string where = at + "/" + name;
      const FieldInfo* f = type.FindField(name);
      if (!f) return Fail(where, "unknown field of " + type.name);
      if (auto err = f->set(*scratch, value, refs); !err.empty()) return Fail(where, err);
      FieldInfo::Apply apply;
      if (f->decode)
        if (auto err = f->decode(value, apply); !err.empty()) return Fail(where, err);
      out.push_back({f, value, where, std::move(apply)});
    }
    return !whole || Checks(type, *scratch, at);
  }

  bool Checks(const TypeInfo& type, const Component& c, const std::string& at) {
    for (const TypeInfo* t = &type; t; t = t->base)
      for (const auto& check : t->checks)
        if (auto err = check(c); !err.empty()) return Fail(at, err);
    return true;
  }

  bool Components(const json& j, const std::string& at, std::vector<ComponentNode>& out) {
    if (!j.is_array()) return Fail(at, "expected an array");
    for (size_t i = 0; i < j.size(); ++i) {
      const std::string where = at + "/" + std::to_string(i);
      const json& c = j[i];
      if (!c.is_object() || !c.contains("type")) return Fail(where, "expected an object with a \"type\"");
      ComponentNode node;
      node.type = Type(c["type"], where + "/type");
      if (!node.type) return false;
      for (const auto& [key, value] : c.items()) {
        if (key == "type") continue;
        if (key == "enabled") {
          if (!Value(value, where + "/enabled", node.enabled)) return false;
        } else if (key == "fields") {
          if (!Fields(value, where + "/fields", *node.type, node.fields, true)) return false;
        } else {
          return Fail(where + "/" + key, "unknown key");
        }
      }
      if (!c.contains("fields") && !Checks(*node.type, *node.type->factory(), where)) return false;
      out.push_back(std::move(node));
    }
    return true;
  }

  bool Overrides(const json& j, const std::string& at, std::vector<OverrideNode>& out) {
    if (!j.is_array()) return Fail(at, "expected an array");
    for (size_t i = 0; i < j.size(); ++i) {
      const std::string where = at + "/" + std::to_string(i);
      const json& o = j[i];
      if (!o.is_object() || !o.contains("component") || !o.contains("fields"))
        return Fail(where, "expected {\"path\", \"component\", \"fields\"}");
      OverrideNode node;
      node.where = where;
      if (o.contains("path") && !Str(o["path"], where + "/path", node.path)) return false;
      node.type = Type(o["component"], where + "/component");
      if (!node.type) return false;
      if (!Fields(o["fields"], where + "/fields", *node.type, node.fields, true)) return false;
      out.push_back(std::move(node));
    }
    return true;
  }

  const std::string& m_File;
  const TypeRegistry& m_Types;
  ResourceStore* m_Store;
  ParseError m_Error;
  size_t m_Objects = 0;
};

int SubtreeDepth(const TemplateNode& node) {
  int deepest = node.instanceOf ? node.instanceOf->Depth() : 1;
  for (const TemplateNode& child : node.children) deepest = std::max(deepest, 1 + SubtreeDepth(child));
  return deepest;
}

struct PendingRef {
  GameObject* from;
  GameObject* root;
  std::string path;
  RefContext::Resolve resolve;
};

// The references of one instantiation, kept from one to the next on the building thread (a
// level defers thousands, and a list per level grew by doubling). An instantiation started while
// another one binds (none does today: no hook runs before binding ends) gets a list of its own.
class RefList {
 public:
  RefList() : m_Refs(t_InUse ? m_Own : t_Refs), m_Shared(!t_InUse) {
    if (m_Shared) t_InUse = true;
  }
  ~RefList() {
    m_Refs.clear();
    if (m_Shared) t_InUse = false;
  }
  RefList(const RefList&) = delete;
  RefList& operator=(const RefList&) = delete;
  std::vector<PendingRef>& Refs() { return m_Refs; }

 private:
  static thread_local std::vector<PendingRef> t_Refs;
  static thread_local bool t_InUse;
  std::vector<PendingRef> m_Own;
  std::vector<PendingRef>& m_Refs;
  bool m_Shared;
};
thread_local std::vector<PendingRef> RefList::t_Refs;
thread_local bool RefList::t_InUse = false;

class Binder final : public RefContext {
 public:
  void Defer(Component& from, std::string_view path, Resolve resolve) override {
    refs.push_back({&from.Object(), root, std::string(path), resolve});
  }
  GameObject* root = nullptr;
  RefList list;
  std::vector<PendingRef>& refs = list.Refs();
  // Scenes: the root objects built so far; "/Name/..." starts at the root object named Name.
  std::vector<GameObject*> sceneRoots;
};

// A field with a reader of its own, set from its JSON value. Out of line: most fields were decoded
// when the template was parsed, and the loop over them stays small without this path.
[[gnu::noinline]] bool SetFromJson(Component& c, const FieldSet& f, Binder& binder, const std::string& file) {
  if (auto err = f.field->set(c, f.value, binder); !err.empty()) {
    Log::Errorf("{}: {}: {}", file, f.where, err);
    return false;
  }
  return true;
}

bool ApplyFields(Component& c, const std::vector<FieldSet>& fields, Binder& binder, const std::string& file) {
  for (const FieldSet& f : fields) {
    if (f.apply) {
      f.apply(c, binder);
    } else if (!SetFromJson(c, f, binder, file)) {
      return false;
    }
  }
  return true;
}

// What a node adds to the object it builds on top of the template it instances (0 for a plain
// node): its own components and children, so the object gets room for all of them at once.
struct Extra {
  size_t components = 0;
  size_t children = 0;
};

// `parentBuilt`: `parent` was made by this build (the new object takes its scene from it).
GameObject* Build(World& world, const TemplateNode& node, Transform* parent, Binder& binder, const std::string& file,
                  bool isRoot, Extra extra = {}, bool parentBuilt = false);

// A half-built object never ran a hook (its components are not created, so no phase calls
// them); it goes with the end-of-frame sweep.
GameObject* Abandon(World& world, GameObject* obj) {
  world.Destroy(obj);
  return nullptr;
}

// Walks `path` from `start` as Transform::Find does, staying among the objects made since the one
// with serial `since` (the instance being built, which has only its own objects below it): null
// when the path names no object or steps out of them.
Transform* FindInside(Transform* start, std::string_view path, uint64_t since) {
  Transform* cur = start;
  while (!path.empty() && cur) {
    const size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    if (part == "..") {
      cur = cur->Parent();
      if (cur && cur->Object().CreationSerial() < since) return nullptr;
    } else if (part != "." && !part.empty()) {
      Transform* next = nullptr;
      for (Transform* c : cur->Children())
        if (c->Object().Name() == part) {
          next = c;
          break;
        }
      cur = next;
    }
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return cur;
}

// Binds the references deferred since `first` that resolve inside the instance just built under
// `root`, while its objects are still in the cache; the others wait for BindAll, in their order.
// The targets are those BindAll would find: no hook runs during a build, and what is built after
// it only appends children and components, so a first match inside the instance, by name or by a
// field's component type, stays the first. A path that leaves the instance waits: names outside
// it (its root's own name included, which the node instancing it may still change) are not final.
void BindInside(Binder& binder, size_t first, const GameObject& root) {
  const uint64_t since = root.CreationSerial();
  std::vector<PendingRef>& refs = binder.refs;
  size_t kept = first;
  for (size_t i = first; i < refs.size(); ++i) {
    PendingRef& r = refs[i];
    Transform* target = nullptr;
    if (r.from->CreationSerial() >= since) {
      std::string_view path = r.path;
      Transform* start = &r.from->GetTransform();
      if (!path.empty() && path.front() == '/') {
        path.remove_prefix(1);
        start = r.root && r.root->CreationSerial() >= since ? &r.root->GetTransform() : nullptr;
      }
      if (start) target = FindInside(start, path, since);
    }
    if (target && r.resolve(&target->Object()).empty()) continue;
    if (kept != i) refs[kept] = std::move(r);
    ++kept;
  }
  refs.erase(refs.begin() + static_cast<std::ptrdiff_t>(kept), refs.end());
}

// The fields an instancing node sets on the objects of the template it instances. Out of line:
// few nodes have any, and the build's walk stays small without them.
[[gnu::noinline]] bool ApplyOverrides(const TemplateNode& node, Transform& t, Binder& binder, const std::string& file) {
  for (const OverrideNode& o : node.overrides) {
    Transform* target = o.path.empty() ? &t : t.Find(o.path);
    Component* c = nullptr;
    if (target)
      for (const auto& comp : target->Object().Components())
        if (&comp->Type() == o.type) {
          c = comp.get();
          break;
        }
    if (!c) {
      Log::Errorf("{}: {}: no {} at \"{}\"", file, o.where, o.type->name, o.path);
      return false;
    }
    if (!ApplyFields(*c, o.fields, binder, file)) return false;
  }
  return true;
}

GameObject* BuildInstance(World& world, const TemplateNode& node, Transform* parent, Binder& binder, Extra extra,
                          bool parentBuilt) {
  const ObjectTemplate& tpl = *node.instanceOf;
  // The nested template's own paths start at its own root.
  GameObject* saved = binder.root;
  binder.root = nullptr;
  extra.components += node.components.size();
  extra.children += node.children.size();
  const size_t firstRef = binder.refs.size();
  GameObject* obj = Build(world, tpl.Root(), parent, binder, tpl.File(), true, extra, parentBuilt);
  if (obj) BindInside(binder, firstRef, *obj);
  binder.root = saved;
  return obj;
}

GameObject* Build(World& world, const TemplateNode& node, Transform* parent, Binder& binder, const std::string& file,
                  bool isRoot, Extra extra, bool parentBuilt) {
  GameObject* obj = nullptr;
  if (node.instanceOf) {
    obj = BuildInstance(world, node, parent, binder, extra, parentBuilt);
    if (!obj) return nullptr;
    if (node.nameGiven) obj->SetName(node.name);
  } else {
    obj = parentBuilt ? world.CreateChild(node.name, parent->Object()) : world.CreateObject(node.name, parent);
    // One allocation for each list instead of one per doubling: a level builds thousands of objects.
    obj->ReserveComponents(node.components.size() + extra.components);
    obj->GetTransform().ReserveChildren(node.children.size() + extra.children);
  }
  if (isRoot && !binder.root) binder.root = obj;
  if (node.tag) obj->SetTag(*node.tag);
  if (node.layer) obj->SetLayer(*node.layer);
  // Components are not created yet, so deactivating here runs no hooks.
  if (node.active) obj->SetActive(*node.active);
  Transform& t = obj->GetTransform();
  if (node.position) t.SetLocalPosition(*node.position);
  if (node.rotation) t.SetLocalRotation(*node.rotation);
  if (node.scale) t.SetLocalScale(*node.scale);
  for (const ComponentNode& cn : node.components) {
    Component* c = obj->Attach(cn.type->factory(), *cn.type, true, cn.type->frameHooks);
    // Made enabled; a component turned off in the template is the rare case.
    if (!cn.enabled) c->SetEnabled(false);
    if (!ApplyFields(*c, cn.fields, binder, file)) return Abandon(world, obj);
  }
  if (!node.overrides.empty() && !ApplyOverrides(node, t, binder, file)) return Abandon(world, obj);
  for (const TemplateNode& child : node.children)
    if (!Build(world, child, &t, binder, file, false, {}, true)) return Abandon(world, obj);
  return obj;
}

Transform* FindSceneRoot(const Binder& binder, std::string_view& path) {
  const size_t slash = path.find('/');
  const std::string_view name = path.substr(0, slash);
  path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  for (GameObject* o : binder.sceneRoots)
    if (o->Name() == name) return &o->GetTransform();
  return nullptr;
}

bool BindAll(Binder& binder, const std::string& file) {
  bool ok = true;
  for (PendingRef& r : binder.refs) {
    Transform* start = &r.from->GetTransform();
    std::string_view path = r.path;
    if (!path.empty() && path.front() == '/') {
      path.remove_prefix(1);
      start = r.root ? &r.root->GetTransform() : FindSceneRoot(binder, path);
    }
    Transform* target = start ? start->Find(path) : nullptr;
    if (!target) {
      Log::Errorf("{}: object \"{}\": the reference \"{}\" names no object", file, r.from->Name(), r.path);
      ok = false;
      continue;
    }
    if (auto err = r.resolve(&target->Object()); !err.empty()) {
      Log::Errorf("{}: object \"{}\": the reference \"{}\": {}", file, r.from->Name(), r.path, err);
      ok = false;
    }
  }
  return ok;
}

// A half-built tree never ran a hook (its components are not created, so no phase calls them);
// it goes with the end-of-frame sweep.
void Discard(World& world, GameObject* root) {
  if (root) world.Destroy(root);
}

}  // namespace

ObjectTemplate::~ObjectTemplate() = default;

std::shared_ptr<ObjectTemplate> ObjectTemplate::Parse(std::string_view text, const std::string& file, const TypeRegistry& types,
                                                      ResourceStore* store, std::string& error) {
  // The JSON library also throws for values it cannot represent (a number such as 1e400) and for
  // a member of the wrong kind; outside input never escapes as an exception.
  try {
    return ParseUnguarded(text, file, types, store, error);
  } catch (const json::exception& e) {
    error = file + ": not valid JSON: " + e.what();
    return nullptr;
  }
}

std::shared_ptr<ObjectTemplate> ObjectTemplate::ParseUnguarded(std::string_view text, const std::string& file,
                                                               const TypeRegistry& types, ResourceStore* store, std::string& error) {
  json doc = json::parse(text.begin(), text.end(), nullptr, false);
  if (doc.is_discarded()) {
    // Re-parse with exceptions only to get the position of the fault.
    try {
      [[maybe_unused]] json again = json::parse(text.begin(), text.end());
    } catch (const json::exception& e) {
      error = file + ": not valid JSON: " + e.what();
      return nullptr;
    }
    error = file + ": not valid JSON";
    return nullptr;
  }
  std::shared_ptr<ObjectTemplate> tpl(new ObjectTemplate());
  tpl->m_File = file;
  tpl->m_Root = std::make_unique<TemplateNode>();
  Parser parser(file, types, store);
  if (doc.is_object() && doc.contains("objects")) {
    tpl->m_IsScene = true;
    json root = {{"name", doc.value("name", std::string("Scene"))}, {"children", doc["objects"]}};
    if (!doc["objects"].is_array()) {
      error = file + ": /objects: expected an array";
      return nullptr;
    }
    if (!parser.Node(root, "", *tpl->m_Root)) {
      error = parser.Message();
      // Child paths are reported under /children; a scene author wrote them under /objects.
      if (auto pos = error.find(": /children"); pos != std::string::npos) error.replace(pos, 11, ": /objects");
      return nullptr;
    }
    tpl->m_ObjectCount = parser.Objects();
    tpl->m_Depth = SubtreeDepth(*tpl->m_Root);
    return tpl;
  }
  if (!parser.Node(doc, "", *tpl->m_Root)) {
    error = parser.Message();
    return nullptr;
  }
  tpl->m_ObjectCount = parser.Objects();
  tpl->m_Depth = SubtreeDepth(*tpl->m_Root);
  return tpl;
}

const std::string& ObjectTemplate::RootName() const { return m_Root->name; }

namespace {

bool NodeHas(const TemplateNode& node, const TypeInfo& type) {
  for (const ComponentNode& c : node.components)
    if (c.type == &type) return true;
  return node.instanceOf && NodeHas(node.instanceOf->Root(), type);
}

bool NodeHasPosition(const TemplateNode& node) {
  return node.position || (node.instanceOf && NodeHasPosition(node.instanceOf->Root()));
}

void Visit(const TemplateNode& node, const std::string& file,
           const std::function<void(const TemplateObjectView&)>& visit) {
  visit(TemplateObjectView(node, file));
  if (node.instanceOf)
    for (const TemplateNode& child : node.instanceOf->Root().children) Visit(child, node.instanceOf->File(), visit);
  for (const TemplateNode& child : node.children) Visit(child, file, visit);
}

}  // namespace

std::string_view TemplateObjectView::Where() const { return m_Node.where; }
bool TemplateObjectView::HasComponent(const TypeInfo& type) const { return NodeHas(m_Node, type); }
bool TemplateObjectView::HasPosition() const { return NodeHasPosition(m_Node); }

void ObjectTemplate::ForEachObject(const std::function<void(const TemplateObjectView&)>& visit) const {
  Visit(*m_Root, m_File, visit);
}

GameObject* ObjectTemplate::Instantiate(World& world, Transform* parent) const {
  Binder binder;
  GameObject* root = Build(world, *m_Root, parent, binder, m_File, true);
  if (!root || !BindAll(binder, m_File)) {
    Discard(world, binder.root);
    return nullptr;
  }
  root->RunDeferredCreate();
  return root;
}

void ObjectTemplate::InstantiateSceneRoots(World& world) const {
  // One binder for the whole scene, so root objects can refer to each other ("/Main Camera").
  // A root that cannot be built is left out; the others still load and the errors are logged.
  Binder binder;
  for (const TemplateNode& child : m_Root->children) {
    const size_t refsBefore = binder.refs.size();
    GameObject* obj = Build(world, child, nullptr, binder, m_File, false);
    if (!obj) {
      binder.refs.resize(refsBefore);
      continue;
    }
    binder.sceneRoots.push_back(obj);
  }
  BindAll(binder, m_File);
  for (GameObject* obj : binder.sceneRoots) obj->RunDeferredCreate();
}

void InstantiateScene(World& world, const ObjectTemplate& scene) {
  if (scene.IsScene()) {
    scene.InstantiateSceneRoots(world);
  } else {
    scene.Instantiate(world, nullptr);
  }
}

}  // namespace engine
