#include "game/level.h"

#include "engine/serial/type_registry.h"

void Level::OnCreate() {
  std::vector<Stage*> stages;
  Object().GetComponentsInChildren<Stage>(stages, false);
  m_Stages.assign(stages.begin(), stages.end());
}

struct LevelFields {
  static void Define(engine::TypeBuilder<Level>& t) {
    t.Field("StartPoint", &Level::m_StartPoint);
    t.Field("Stairs", &Level::Stairs);
  }
};

PP_REGISTER_COMPONENT(Level) { LevelFields::Define(t); }

PP_REGISTER_COMPONENT(Stage) {}
