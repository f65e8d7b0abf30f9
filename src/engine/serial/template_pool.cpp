/*
 * Keeps instances of one template built in advance and hands them out from the end of a list. Fill
 * tops the list up; Take pops it and builds a new instance once it runs dry. Spares can be
 * destroyed elsewhere, so both skip dead ones.
 */
#include "engine/serial/template_pool.h"

#include "engine/scene/world.h"
#include "engine/serial/object_template.h"

namespace engine {

void TemplatePool::Fill(World& world, std::shared_ptr<const ObjectTemplate> tpl, int count, Transform* destination) {
  if (tpl != m_Template) {
    for (const Ref<GameObject>& s : m_Spares)
      if (GameObject* o = s.Get()) world.Destroy(o);
    m_Spares.clear();
    m_Template = std::move(tpl);
  }
  if (!m_Template) return;
  // Dead spares must go before counting: with 5 wanted and 2 of 5 dead, the loop below builds 2.
  std::erase_if(m_Spares, [](const Ref<GameObject>& s) { return !s.IsAlive() || s->IsDestroyed(); });
  GameObject* holder = m_Holder.Get();
  if (!holder || holder->IsDestroyed()) {
    holder = world.CreateObject(m_Template->RootName() + " (spares)");
    // Must precede the first Instantiate below, or the spares would come to life at once.
    holder->SetActive(false);
    m_Holder = holder;
  }
  m_Spares.reserve(static_cast<size_t>(count > 0 ? count : 0));
  while (static_cast<int>(m_Spares.size()) < count) {
    GameObject* spare = m_Template->Instantiate(world, &holder->GetTransform());
    if (!spare) break;  // the template's error is logged; spawning falls back to Instantiate
    m_Spares.emplace_back(spare);
  }
  // Room for present children plus spares: 3 and 5 ask for 8.
  if (destination) destination->ReserveChildren(static_cast<size_t>(destination->ChildCount()) + m_Spares.size());
}

GameObject* TemplatePool::Take(World& world, Transform* parent) {
  if (!m_Template) return nullptr;
  while (!m_Spares.empty()) {
    GameObject* spare = m_Spares.back().Get();
    m_Spares.pop_back();
    if (!spare || spare->IsDestroyed()) continue;
    spare->GetTransform().SetParent(parent, false);
    return spare;
  }
  return m_Template->Instantiate(world, parent);
}

int TemplatePool::Spares() const {
  int n = 0;
  for (const Ref<GameObject>& s : m_Spares) n += s.IsAlive() && !s->IsDestroyed();
  return n;
}

}  // namespace engine
