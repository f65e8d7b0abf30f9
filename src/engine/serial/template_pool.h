#pragma once
// Instances of one template made ahead of need (while a level loads) and handed out in play, so
// that spawning during play builds nothing and allocates nothing. A handed-out instance is an
// ordinary object of the scene (destroy it as usual); the pool does not take it back.
//
// Spares wait, not yet created (no OnCreate, no physics, no frame hooks), under a holder object
// that is kept inactive at the root of the scene that was active when the pool was first filled.
#include <memory>
#include <vector>

#include "engine/scene/handle.h"

namespace engine {

class GameObject;
class ObjectTemplate;
class Transform;
class World;

class TemplatePool {
 public:
  // Makes instances of `tpl` until `count` spares wait (a change of template drops the old spares).
  // `destination`, where Take will put them, gets room for them among its children.
  void Fill(World& world, std::shared_ptr<const ObjectTemplate> tpl, int count, Transform* destination = nullptr);
  // A spare moved under `parent` (its local pose as authored) and brought to life as Instantiate
  // would; a new instance when none is left; null without a template or when it cannot be built.
  GameObject* Take(World& world, Transform* parent);
  [[nodiscard]] int Spares() const;
  [[nodiscard]] const std::shared_ptr<const ObjectTemplate>& Template() const { return m_Template; }

 private:
  std::shared_ptr<const ObjectTemplate> m_Template;
  Ref<GameObject> m_Holder;
  std::vector<Ref<GameObject>> m_Spares;  // the newest last
};

}  // namespace engine
