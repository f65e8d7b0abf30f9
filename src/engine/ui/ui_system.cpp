/*
 * Finds the UI element under a pointer, clicks buttons and gathers what the renderer draws. Hit
 * testing and drawing share Walk, which visits graphics bottom to top: sorted canvases first to
 * last, and in each the object tree with parents before children. GraphicAt keeps the last hit and
 * CollectDrawList appends in visiting order, so the element drawn on top is also the one that gets
 * the tap. LateFrame passes the frame's pointer events to HandleEvent, which pairs a press with
 * its release. The const walks reuse mutable scratch lists and a type cache, so they must not run
 * in parallel.
 */
#include "engine/ui/ui_system.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/serial/type_registry.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace engine {

UiSystem& UiSystem::Ensure(World& world) {
  if (UiSystem* s = world.GetSubsystem<UiSystem>()) return *s;
  return world.AddSubsystem(std::make_unique<UiSystem>(&world));
}

void UiSystem::AddCanvas(Canvas* canvas) {
  // A canvas registered twice would be walked twice, and its items drawn twice.
  if (std::find(m_Canvases.begin(), m_Canvases.end(), canvas) == m_Canvases.end()) m_Canvases.push_back(canvas);
}

void UiSystem::RemoveCanvas(Canvas* canvas) { std::erase(m_Canvases, canvas); }

// The cache is keyed by the TypeInfo address, so the answer must depend on the component's type
// alone, not on its state. A component gets a single kind, the first cast that succeeds.
UiSystem::Kind UiSystem::KindOf(const Component& c) const {
  const TypeInfo* type = &c.Type();
  for (const auto& [t, kind] : m_Kinds)
    if (t == type) return kind;
  Kind kind = Kind::Other;
  if (dynamic_cast<const Canvas*>(&c)) {
    kind = Kind::Canvas;
  } else if (dynamic_cast<const RectTransform*>(&c)) {
    kind = Kind::Rect;
  } else if (dynamic_cast<const Graphic*>(&c)) {
    kind = Kind::Graphic;
  }
  m_Kinds.emplace_back(type, kind);
  return kind;
}

// Depth() is read once per canvas into the key, so the comparison works on fixed values while
// sorting. Canvases that are not roots are left out.
void UiSystem::SortedCanvases(std::vector<Canvas*>& out) const {
  out.clear();
  std::vector<std::pair<float, Canvas*>>& keyed = m_KeyedCanvases;
  keyed.clear();
  for (Canvas* c : m_Canvases)
    if (!c->IsDestroyed() && !c->Object().IsDestroyed() && c->IsRoot())
      keyed.emplace_back(c->RenderMode == CanvasRenderMode::WorldSpace ? c->Depth() : 0.0f, c);
  // World-space canvases first, far to near; then overlays by sort order, ties by creation.
  std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
    const bool aw = a.second->RenderMode == CanvasRenderMode::WorldSpace;
    const bool bw = b.second->RenderMode == CanvasRenderMode::WorldSpace;
    // Example: world canvases at depths 20 and 5 come out as 20, 5, followed by overlays with sort
    // orders 0 and 1. The serial settles equal keys because std::sort does not keep their order.
    if (aw != bw) return aw;
    if (aw && a.first != b.first) return a.first > b.first;
    if (!aw && a.second->SortOrder != b.second->SortOrder) return a.second->SortOrder < b.second->SortOrder;
    return a.second->Serial() < b.second->Serial();
  });
  for (const auto& k : keyed) out.push_back(k.second);
}

// Visits one object and then its subtree, handing the computed frame down. An inactive or
// destroyed object ends the descent, so its children are skipped too. Without a RectTransform an
// object passes its parent's frame on unchanged, and its own graphics are not visited unless it
// holds a root canvas.
template <class Visit>
void UiSystem::WalkObject(GameObject& obj, const UiFrame& parent, float depth, Visit& visit) const {
  if (!obj.ActiveSelf() || obj.IsDestroyed()) return;
  const auto& comps = obj.Components();
  const RectTransform* rect = nullptr;
  bool rootCanvas = false;
  bool anyGraphic = false;
  for (const auto& c : comps) {
    switch (KindOf(*c)) {
      case Kind::Canvas: rootCanvas = rootCanvas || static_cast<const Canvas&>(*c).IsRoot(); break;
      case Kind::Rect: rect = rect ? rect : static_cast<const RectTransform*>(c.get()); break;
      case Kind::Graphic: anyGraphic = true; break;
      case Kind::Other: break;
    }
  }
  UiFrame frame = parent;  // a root canvas: the caller passed its root frame
  if (!rootCanvas && rect) frame = rect->FrameIn(parent, glm::vec2(obj.GetTransform().LocalScale()));
  if (anyGraphic && (rootCanvas || rect)) {
    // Index loop: a component added while visiting is simply seen next time.
    for (size_t i = 0; i < comps.size(); ++i)
      if (KindOf(*comps[i]) == Kind::Graphic) {
        auto& g = static_cast<Graphic&>(*comps[i]);
        if (g.Enabled() && !g.IsDestroyed()) visit(g, frame, depth);
      }
  }
  const auto& children = obj.GetTransform().Children();
  for (size_t i = 0; i < children.size(); ++i) WalkObject(children[i]->Object(), frame, depth, visit);
}

template <class Visit>
void UiSystem::Walk(Visit&& visit) const {
  // The kept list serves the outermost walk (a tap, a layout: no allocation); a walk started
  // from inside a visit gets its own.
  std::vector<Canvas*> nested;
  std::vector<Canvas*>& canvases = m_WalkDepth == 0 ? m_WalkCanvases : nested;
  // The sort scratch is shared even by nested walks: it is finished with before the first visit,
  // so an inner walk cannot disturb an outer one.
  SortedCanvases(canvases);
  ++m_WalkDepth;
  for (size_t i = 0; i < canvases.size(); ++i) {
    Canvas* c = canvases[i];
    UiFrame root;
    // A canvas that gives no root frame is skipped with everything in it.
    if (!c->RootFrame(root)) continue;
    WalkObject(c->Object(), root, c->Depth(), visit);
  }
  --m_WalkDepth;
}

Graphic* UiSystem::GraphicAt(const glm::vec2& p) const {
  Graphic* top = nullptr;
  Walk([&](Graphic& g, const UiFrame& f, float) {
    // An element collapsed to nothing (a pop-up scaled to 0) covers no area and takes no tap.
    const UiRect r = f.ScreenRect();
    // Contains counts edges as inside, so without the size tests an element of zero area would
    // still be hit at its own point.
    if (g.RaycastTarget && r.width > 0.0f && r.height > 0.0f && r.Contains(p)) top = &g;
  });
  return top;
}

// Climbs from the graphic towards the root canvas. The first active, enabled button decides: if it
// is not Interactable the result is null, and a button further up does not get the tap instead.
// Disabled buttons are passed over. The root canvas's own object is still searched before the
// climb ends.
Button* UiSystem::ButtonFor(Graphic* g) const {
  if (!g) return nullptr;
  for (const Transform* t = &g->GetTransform(); t; t = t->Parent()) {
    for (const auto& c : t->Object().Components())
      if (auto* b = dynamic_cast<Button*>(c.get()); b && b->IsActiveAndEnabled() && !b->IsDestroyed())
        return b->Interactable ? b : nullptr;
    if (const Canvas* canvas = t->Object().GetComponent<Canvas>(); canvas && canvas->IsRoot()) break;
  }
  return nullptr;
}

Button* UiSystem::ButtonAt(const glm::vec2& p) const { return ButtonFor(GraphicAt(p)); }

// Follows one press at a time: a second Down before the Up is ignored, and so is an Up with no
// Down before it.
void UiSystem::HandleEvent(const PointerEvent& e) {
  if (e.type == PointerEvent::Type::Down) {
    if (m_PointerDown) return;
    m_PointerDown = true;
    m_Pressed = ButtonAt(e.position);
  } else if (e.type == PointerEvent::Type::Up) {
    if (!m_PointerDown) return;
    m_PointerDown = false;
    Button* pressed = m_Pressed.Get();
    m_Pressed.Reset();
    // The press state is already reset here, so a click handler runs with the pointer idle.
    // Looking the button up again means that sliding off it, or its becoming covered or not
    // Interactable since the press, cancels the click.
    if (pressed && ButtonAt(e.position) == pressed) pressed->Click();
  }
}

void UiSystem::LateFrame(float) {
  if (!m_World) return;
  // A copy: a click handler may feed the input (scripted players do). Kept, so it allocates
  // only when a frame brings more events than any before.
  m_FrameEvents.assign(m_World->GetInput().FrameEvents().begin(), m_World->GetInput().FrameEvents().end());
  for (const PointerEvent& e : m_FrameEvents) HandleEvent(e);
}

// True means the tap was queued, not that the button was clicked: the events go through normal hit
// testing, so a graphic covering the centre can still take them. The first active match decides;
// if it lacks a RectTransform, no further button of that name is tried.
bool UiSystem::TapButton(std::string_view name) {
  std::vector<Button*> buttons;
  if (m_World) m_World->FindObjectsOfType<Button>(buttons);
  for (Button* b : buttons) {
    if (b->Object().Name() != name || !b->IsActiveAndEnabled() || b->Object().IsDestroyed()) continue;
    const auto* rt = b->Object().GetComponent<RectTransform>();
    if (!rt) {
      Log::Errorf("TapButton: button \"{}\" has no RectTransform", name);
      return false;
    }
    const glm::vec2 centre = rt->ScreenRect().Center();
    m_World->GetInput().Queue({PointerEvent::Type::Down, centre});
    m_World->GetInput().Queue({PointerEvent::Type::Up, centre});
    return true;
  }
  Log::Errorf("TapButton: no active button named \"{}\"", name);
  return false;
}

UiRect UiSystem::ScreenRectOf(const RectTransform& rect) { return rect.ScreenRect(); }

UiDrawList UiSystem::CollectDrawList() const {
  UiDrawList out;
  UiDrawList mesh;
  Walk([&](Graphic& g, const UiFrame& f, float depth) {
    // Each graphic fills an emptied list, so the loop below stamps the source on that graphic's
    // items alone.
    mesh.clear();
    const UiDrawContext ctx{f, f.ScreenRect(), depth};
    g.OnPopulateMesh(ctx, mesh);
    for (UiDrawItem& item : mesh) {
      item.source = g.Object().Handle();
      out.push_back(std::move(item));
    }
  });
  return out;
}

}  // namespace engine
