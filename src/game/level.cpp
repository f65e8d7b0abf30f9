#include "game/level.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/scene/world.h"
#include "engine/serial/object_template.h"
#include "engine/serial/type_registry.h"
#include "gameplay/npc_controller.h"

std::string Level::CheckTemplate(engine::TypeRegistry& types, const engine::ObjectTemplate& tpl) {
  const engine::TypeInfo& levelType = types.ForType(typeid(Level));
  const engine::TypeInfo& carrierType = types.ForType(typeid(NPCController));
  std::string problem;
  int carriers = 0;
  bool root = true;
  tpl.ForEachObject([&](const engine::TemplateObjectView& object) {
    const std::string where = object.Where().empty() ? "/" : std::string(object.Where());
    if (root && !object.HasComponent(levelType))
      problem = fmt::format("{}: /: the root object has no Level component, so the template is no level", object.File());
    root = false;
    if (!problem.empty() || !object.HasComponent(carrierType)) return;
    if (++carriers > kMaxCarriers)
      problem = fmt::format("{}: {}: more than {} carriers in one level (the limit)", object.File(), where, kMaxCarriers);
    else if (!object.HasPosition())
      problem = fmt::format("{}: {}: a carrier needs a \"position\" (without one he would stand at the level's origin)",
                            object.File(), where);
  });
  return problem;
}

namespace {
// Child indices from `root` down to `t`: ordering by them gives the order of a walk from the root
// (an object before its children, children in order).
std::vector<size_t> PathFrom(const engine::Transform& root, const engine::Transform* t) {
  std::vector<size_t> path;
  for (; t != &root; t = t->Parent()) {
    const auto& siblings = t->Parent()->Children();
    path.push_back(static_cast<size_t>(std::find(siblings.begin(), siblings.end(), t) - siblings.begin()));
  }
  std::reverse(path.begin(), path.end());
  return path;
}
}  // namespace

// The level's active stages in hierarchy order. They are taken from the World's stages (a few)
// rather than by walking the level (thousands of objects with its carriers).
void Level::OnCreate() {
  m_Stages.clear();
  if (!Object().ActiveInHierarchy()) return;
  std::vector<Stage*> all;
  GetWorld().FindObjectsOfType<Stage>(all);
  std::vector<std::pair<std::vector<size_t>, Stage*>> mine;
  for (Stage* s : all)
    if (&s->Object() == &Object() || s->GetTransform().IsChildOf(GetTransform()))
      mine.emplace_back(PathFrom(GetTransform(), &s->GetTransform()), s);
  // Stable: stages on one object keep their order.
  std::stable_sort(mine.begin(), mine.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [path, stage] : mine) m_Stages.emplace_back(stage);
}

PP_COMPONENT_TYPE(Level) {
  t.Field("StartPoint", &Level::m_StartPoint);
  t.Field("Stairs", &Level::Stairs);
}

PP_COMPONENT_TYPE(Stage) {}
