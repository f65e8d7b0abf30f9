#pragma once
// Headless UI logic: hit testing, tap dispatch to buttons, and the draw list for the renderer.
//
// Order: screen-space canvases in ascending SortOrder (ties: creation order) above every
// world-space canvas (those far to near); inside a canvas, depth-first hierarchy order, a
// parent before its children. Later is drawn on top and is hit first. Inactive objects and
// disabled components neither draw nor take taps, so switching a panel's object off removes
// it from both.
//
// Taps: in LateFrame the system walks this frame's pointer events in order. A press remembers
// the button under the pointer; the release clicks it if the pointer is still over that same
// button and it can be clicked. Only the top-most hit Graphic counts (a panel background with
// RaycastTarget shields the buttons under it); the tap then goes to the nearest enabled Button
// on that Graphic's object or its ancestors.
//
// The first Canvas enabled in a World adds the system (UiSystem::Ensure); the app may add it
// earlier to choose its place among the subsystems. Canvases register while they are active
// and enabled, so the per-frame work never scans the whole scene.
#include <glm/glm.hpp>

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/scene/world.h"
#include "engine/ui/ui_draw_item.h"

namespace engine {

class Button;
class Canvas;
class Graphic;
class RectTransform;

class UiSystem : public Subsystem {
 public:
  explicit UiSystem(World* world) : m_World(world) {}
  // The world's UiSystem, added if it has none.
  static UiSystem& Ensure(World& world);

  void LateFrame(float dt) override;

  // The button a tap at this screen point would click, or null (nothing there, the top-most
  // element has no button above it, or the button cannot be clicked).
  [[nodiscard]] Button* ButtonAt(const glm::vec2& screenPoint) const;
  // The top-most Graphic with RaycastTarget under the point, or null.
  [[nodiscard]] Graphic* GraphicAt(const glm::vec2& screenPoint) const;

  // Queues a tap (press and release) on the centre of the first active button whose object is
  // named `name`; it is dispatched in the next frame like a finger's. False (and an error line)
  // when no active button has that name.
  bool TapButton(std::string_view name);

  // The element's area in screen pixels (what the renderer fills).
  [[nodiscard]] static UiRect ScreenRectOf(const RectTransform& rect);
  // Everything to draw this frame, bottom first.
  [[nodiscard]] UiDrawList CollectDrawList() const;

  // Called by Canvas when it becomes active and enabled / stops being so.
  void AddCanvas(Canvas* canvas);
  void RemoveCanvas(Canvas* canvas);

 private:
  enum class Kind : uint8_t { Other, Canvas, Rect, Graphic };
  // What a component is to the layout; one dynamic_cast per component type, then cached.
  [[nodiscard]] Kind KindOf(const Component& c) const;
  template <class Visit>
  void Walk(Visit&& visit) const;
  template <class Visit>
  void WalkObject(GameObject& obj, const UiFrame& parent, float depth, Visit& visit) const;
  void SortedCanvases(std::vector<Canvas*>& out) const;
  [[nodiscard]] Button* ButtonFor(Graphic* g) const;
  void HandleEvent(const PointerEvent& e);

  World* m_World;
  std::vector<Canvas*> m_Canvases;  // active and enabled, any order
  std::vector<PointerEvent> m_FrameEvents;
  mutable std::vector<std::pair<float, Canvas*>> m_KeyedCanvases;  // SortedCanvases' scratch
  mutable std::vector<Canvas*> m_WalkCanvases;
  mutable int m_WalkDepth = 0;
  mutable std::vector<std::pair<const TypeInfo*, Kind>> m_Kinds;
  Ref<Button> m_Pressed;
  bool m_PointerDown = false;
};

}  // namespace engine
