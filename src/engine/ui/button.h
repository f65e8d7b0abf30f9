#pragma once
// A tappable UI element. A tap calls the registered method `Method` (see PP_COMPONENT_TYPE)
// on every component of `Target` that has it, then raises OnClick for code subscribers.
//
// The button is hit through a Graphic on its own object or on a child (a tap on a child label
// or icon reaches it). A click is a press and a release both over this same button: dragging
// off it before lifting the finger cancels the click, like on every phone UI. Quick taps that
// press and release between two frames count too.
//
// Binding by name: an unknown method (no component of Target registers it) or a method with
// no Target is an error logged once, when the button is created from its template or before
// its first frame (and again only if Target or Method change); taps on it then do nothing.
#include <string>

#include "engine/core/callback.h"
#include "engine/scene/component.h"

namespace engine {

class Button : public Component {
 public:
  Ref<GameObject> Target;
  std::string Method;
  bool Interactable = true;
  CallbackList<> OnClick;

  // A panel's buttons are made with the scene but created (and bound) when the panel first
  // shows: the room for the bound method's name is taken here, so that frame takes no memory.
  Button() { m_BoundMethod.reserve(kBoundMethodRoom); }

  void OnCreate() override { Bind(); }
  void OnStart() override { Bind(); }

  // Checks Target/Method; logs the error once per distinct pair. True when a click would call
  // something (or when Method is empty, which leaves the button to OnClick subscribers).
  bool Bind();
  // Calls the bound method and OnClick now (also when not Interactable: UiSystem checks that).
  void Click();

 private:
  HandleId m_BoundTarget;
  static constexpr size_t kBoundMethodRoom = 47;  // characters: every method name in use fits
  std::string m_BoundMethod;
  bool m_Checked = false;
  bool m_Valid = false;
};
PP_COMPONENT_TYPE(Button);

}  // namespace engine
