#include "game/level.h"

#include <fmt/format.h>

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

void Level::OnCreate() {
  std::vector<Stage*> stages;
  Object().GetComponentsInChildren<Stage>(stages, false);
  m_Stages.assign(stages.begin(), stages.end());
}

PP_COMPONENT_TYPE(Level) {
  t.Field("StartPoint", &Level::m_StartPoint);
  t.Field("Stairs", &Level::Stairs);
}

PP_COMPONENT_TYPE(Stage) {}
