/*
 * Keeps one manager registered in a static pointer, created on demand and kept across scene loads.
 */
#include "util/tutorial_manager.h"

#include "engine/scene/world.h"
#include "engine/serial/type_registry.h"
#include "shared/registry.h"

namespace Varnox {

TutorialManager& TutorialManager::Instance(engine::World& world) {
  // Adding the component runs OnCreate, which sets the pointer the return line dereferences.
  if (!m_instance) world.CreateObject("TutorialManager")->AddComponent<TutorialManager>();
  return *m_instance;
}

bool TutorialManager::IsTutorialActive() const {
  const int n = Registry::CurrentLevelNo();
  if (n < 3) return true;
  return n == 6;
}

void TutorialManager::OnCreate() {
  if (m_instance) {
    GetWorld().Destroy(&Object());
    return;
  }
  m_instance = this;
  GetWorld().DontDestroyOnLoad(&Object());
}

void TutorialManager::OnDestroy() {
  // A duplicate's destruction leaves the first manager registered.
  if (m_instance == this) m_instance = nullptr;
}

PP_COMPONENT_TYPE(TutorialManager) {}

}  // namespace Varnox
