/*
 * Gives UI tests a ready world with a screen size, a canvas and quick access to the UI system. The
 * constructor sets the screen before adding the canvas; Rect then hangs elements under that canvas
 * or a given parent. The raw pointers belong to the world and end with it.
 */
#pragma once
// A World with a screen of a given size and one screen-space canvas, and a helper to add
// rectangles to it.
#include <glm/glm.hpp>

#include <string>

#include "test_world.h"
#include "engine/scene/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace uitest {

struct RectDef {
  // The defaults make a 100x100 box centred in its parent, which tests get by passing {}.
  glm::vec2 anchorMin{0.5f};
  glm::vec2 anchorMax{0.5f};
  glm::vec2 pivot{0.5f};
  glm::vec2 position{0.0f};
  glm::vec2 size{100.0f};
};

class UiWorld {
 public:
  UiWorld(int width, int height) {
    world.GetInput().screen = {width, height, 160.0f};
    canvasObject = world.CreateObject("Canvas");
    canvas = canvasObject->AddComponent<engine::Canvas>();
  }

  engine::RectTransform* Rect(const std::string& name, const RectDef& s, engine::GameObject* parent = nullptr) {
    engine::GameObject* o = world.CreateObject(name, &(parent ? parent : canvasObject)->GetTransform());
    auto* rt = o->AddComponent<engine::RectTransform>();
    rt->AnchorMin = s.anchorMin;
    rt->AnchorMax = s.anchorMax;
    rt->Pivot = s.pivot;
    rt->AnchoredPosition = s.position;
    rt->SizeDelta = s.size;
    return rt;
  }

  engine::UiSystem& Ui() { return *world.GetSubsystem<engine::UiSystem>(); }
  void Step(float dt = 1.0f / 60.0f) { world.Step(dt); }

  testutil::TestWorld world;
  engine::GameObject* canvasObject;
  engine::Canvas* canvas;
};

}  // namespace uitest
