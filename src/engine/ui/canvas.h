#pragma once
// The root of a UI tree. Everything under a Canvas object with a RectTransform is laid out
// against it and drawn by the renderer from UiSystem::CollectDrawList().
//
// Screen-space canvases cover the screen: the layout works in canvas units, and the scale
// factor turns them into pixels, so a layout authored for the reference resolution fits any
// portrait shape. With the default Expand mode the whole reference area stays visible:
// a 3:4 tablet (1200x1600) gets a 1440x1920 canvas (wider than authored), a 9:21 phone
// (1080x2520) a 1080x2520 canvas (taller than authored); edge-anchored elements follow the
// edges and nothing authored inside 1080x1920 is cut off.
//
// World-space canvases (a floating 3D text) sit at their object's transform; their own
// RectTransform gives their size in canvas units and the transform's scale turns canvas units
// into world units. They are projected through WorldCamera (or the main camera) as a billboard.
#include <glm/glm.hpp>

#include <cstdint>

#include "engine/graphics/mesh_renderer.h"
#include "engine/scene/component.h"
#include "engine/ui/ui_geometry.h"

namespace engine {

struct ScreenInfo;

enum class CanvasRenderMode : int { ScreenSpaceOverlay = 0, WorldSpace = 1 };

enum class CanvasScaleMode : int {
  // log-space blend between matching the width (Match = 0) and the height (Match = 1)
  MatchWidthOrHeight = 0,
  // the smaller of the two ratios: the reference area always fits on the screen
  Expand = 1,
  // one canvas unit = one pixel
  ConstantPixelSize = 2,
};

// Pixels per canvas unit for a screen of `screenSize` pixels. A non-positive screen or
// reference size gives 1.
[[nodiscard]] float CanvasScaleFactor(glm::vec2 referenceResolution, glm::vec2 screenSize, CanvasScaleMode mode,
                                      float match);

class Canvas : public Component {
 public:
  CanvasRenderMode RenderMode = CanvasRenderMode::ScreenSpaceOverlay;
  glm::vec2 ReferenceResolution{1080.0f, 1920.0f};  // canvas units the layout is authored for
  CanvasScaleMode ScaleMode = CanvasScaleMode::Expand;
  float Match = 0.0f;   // 0 = width .. 1 = height, for MatchWidthOrHeight
  int SortOrder = 0;    // screen-space canvases draw in ascending order; later ones are on top
  Ref<Camera> WorldCamera;  // world-space canvases; null = the main camera

  void OnEnable() override;
  void OnDisable() override;

  // Pixels per canvas unit on the current screen (screen-space canvases).
  [[nodiscard]] float ScaleFactor() const;
  // The canvas area in canvas units (screen size / scale factor).
  [[nodiscard]] glm::vec2 Size() const;
  // The frame of the canvas itself: for a screen-space canvas, pivot at the screen centre and
  // the rect covering the screen. World-space canvases: projected through the camera; false
  // when there is no camera or the canvas is behind it.
  bool RootFrame(UiFrame& out) const;
  // Distance from the camera along its view axis (world-space canvases; 0 for screen space).
  [[nodiscard]] float Depth() const;
  // True when no ancestor object carries a Canvas (nested canvases lay out as plain rects).
  [[nodiscard]] bool IsRoot() const;
  // Creation order, for canvases of equal SortOrder.
  [[nodiscard]] uint64_t Serial() const { return m_Serial; }

 private:
  [[nodiscard]] const ScreenInfo& Screen() const;
  [[nodiscard]] Camera* ViewCamera() const;
  uint64_t m_Serial = NextSerial();
  static uint64_t NextSerial();
};
PP_COMPONENT_TYPE(Canvas);

}  // namespace engine
