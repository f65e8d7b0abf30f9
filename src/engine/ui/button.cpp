/*
 * Checks that a button's named method exists on its target and runs it on a click. Bind() keeps
 * its verdict together with the target id and method name it was reached for, and Click() asks it
 * first. A refused binding skips the named call, while OnClick is still raised.
 */
#include "engine/ui/button.h"

#include "engine/core/log.h"
#include "engine/scene/game_object.h"
#include "engine/serial/type_registry.h"

namespace engine {
namespace {

bool HasMethod(const GameObject& obj, std::string_view name) {
  for (const auto& c : obj.Components())
    if (c->Type().FindMethod(name)) return true;
  return false;
}

}  // namespace

bool Button::Bind() {
  // The kept verdict belongs to the pair: components added to or removed from the target later do
  // not change it until Target or Method does.
  if (m_Checked && m_BoundTarget == Target.Id() && m_BoundMethod == Method) return m_Valid;
  m_Checked = true;
  m_BoundTarget = Target.Id();
  m_BoundMethod = Method;
  if (Method.empty()) {
    m_Valid = true;
  } else if (const GameObject* target = Target.Get(); !target) {
    Log::Errorf("button \"{}\": method \"{}\" has no target object", Object().Name(), Method);
    m_Valid = false;
  } else if (!HasMethod(*target, Method)) {
    Log::Errorf("button \"{}\": no component of \"{}\" has a method \"{}\"", Object().Name(), target->Name(), Method);
    m_Valid = false;
  } else {
    m_Valid = true;
  }
  return m_Valid;
}

void Button::Click() {
  if (Bind() && !Method.empty()) {
    // The handler may destroy this button, its target, or the whole panel: hold nothing across
    // calls but handles, and look the target up again for every component.
    const Ref<GameObject> target = Target;
    // A copy, because a handler may change or destroy the Method string during the loop.
    const std::string method = Method;
    GameObject* obj = target.Get();
    // The size is read again on each pass, as a handler may add or remove components.
    for (size_t i = 0; obj && i < obj->Components().size(); ++i) {
      Component& c = *obj->Components()[i];
      if (const MethodInfo* m = c.Type().FindMethod(method)) m->call(c);
      obj = target.Get();
    }
  }
  OnClick.Invoke();
}

PP_COMPONENT_TYPE(Button) {
  t.Field("Target", &Button::Target);
  t.Field("Method", &Button::Method);
  t.Field("Interactable", &Button::Interactable);
}

}  // namespace engine
