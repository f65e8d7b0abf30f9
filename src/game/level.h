#pragma once
// Components of a level template.
//
// `Level` sits on the root of every level template (Levels/LevelNNN). Serialized fields:
//   "StartPoint"  object path of the point where the player is placed when the level starts
//   "Stairs"      object paths of the final staircase's steps, in climbing order
// Its stages are collected when the level is created: every active `Stage` of the level's
// hierarchy, root first, in hierarchy order.
//
// `Stage` is a marker without data or behaviour on the parts of a level that count as stages.
//
// Level::CheckTemplate decides whether a template can be played at all, before anything of it is
// built: its root carries a Level, it holds at most kMaxCarriers carriers, and every carrier is
// placed by a "position" of its own.
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace engine {
class GameObject;
class ObjectTemplate;
class TypeRegistry;
}  // namespace engine

class Stage : public engine::Component {};
PP_COMPONENT_TYPE(Stage);

class Level : public engine::Component {
 public:
  // Far above any real level (the longest has 21 carriers); loading stays linear up to it.
  static constexpr int kMaxCarriers = 1000;

  // "" when `tpl` can be a level; otherwise one sentence naming the file, the JSON path and the
  // problem (or the limit passed).
  [[nodiscard]] static std::string CheckTemplate(engine::TypeRegistry& types, const engine::ObjectTemplate& tpl);

  // The template this instance was made from; set by GameManager::GoTo.
  std::shared_ptr<const engine::ObjectTemplate> SourceTemplate;
  // 0-based index of the current stage; -1 until something sets it. Read by the stage reports.
  int CurrentStageIndex = -1;
  std::vector<engine::Ref<engine::GameObject>> Stairs;

  [[nodiscard]] engine::Ref<engine::GameObject> StartPoint() const { return m_StartPoint; }
  [[nodiscard]] const std::vector<engine::Ref<Stage>>& Stages() const { return m_Stages; }

  [[nodiscard]] int NumberOfStages() const { return static_cast<int>(m_Stages.size()); }
  [[nodiscard]] bool IsInFirstStage() const { return CurrentStageIndex == 0; }
  [[nodiscard]] bool IsStageAvailable(int stageIndex) const { return stageIndex >= 0 && stageIndex < NumberOfStages(); }
  [[nodiscard]] bool IsNextStageAvailable() const { return IsStageAvailable(CurrentStageIndex + 1); }

  void OnCreate() override;

 private:
  friend PP_COMPONENT_TYPE(Level);
  engine::Ref<engine::GameObject> m_StartPoint;
  std::vector<engine::Ref<Stage>> m_Stages;
};
PP_COMPONENT_TYPE(Level);
