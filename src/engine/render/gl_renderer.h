#pragma once
// The renderer the app calls once per frame, after World::Step and before the buffer swap:
//   renderer.RenderFrame(world, width, height);   // scene, world text, UI, overlays
//   (optional) renderer.SaveScreenshot(path);     // what was just drawn
// It draws the main camera's view (SceneRenderer), every TextMesh, the overlay meshes, then the
// UI draw list of the world's UiSystem (if it has one) with the particles marked AboveUi at its
// ParticleLayer (or over it), and whatever the overlay callbacks draw on the canvas.
// A UI image that lays one translucent flat colour over the whole window before the particle
// layer (a panel's dimming) is not drawn where the window keeps no alpha: what lies under it is
// drawn dimmed instead (SceneRenderer::SetDimming, Canvas2D::SetDimming), within a level of 255.
// Needs a current GL ES 3.0 context for Init and every call after it.
#include <filesystem>
#include <functional>
#include <vector>

#include "engine/render/canvas_2d.h"
#include "engine/render/font_library.h"
#include "engine/render/scene_renderer.h"

namespace engine {

class World;

class GlRenderer {
 public:
  GlRenderer() = default;
  ~GlRenderer();
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  // `fontsDir` holds DejaVuSans.ttf and DejaVuSans-Bold.ttf (<assets>/fonts). Missing fonts are
  // logged and leave text out; false only when GL resources could not be made.
  bool Init(const std::filesystem::path& fontsDir);
  void Shutdown();

  void RenderFrame(World& world, int width, int height);

  // The fraction of the window's width and height the 3D scene (sky, meshes, shadows, particles
  // in the scene) is drawn at before it is stretched over the window; the world's texts, the
  // overlay meshes, the particles shown with the UI and the UI are drawn at the window's pixels
  // whatever it is. 1 (the default) draws the scene straight into the window. Values are kept
  // within [kMinRenderScale, 1]; a value that is not a number reads as 1. Below 1 it pays where
  // fill rate is short (a phone's GPU); on software GL the stretch, one texture fetch for every
  // window pixel, costs more than the smaller scene saves, which is why 1 is the default.
  static constexpr float kMinRenderScale = 0.25f;
  void SetRenderScale(float scale);
  [[nodiscard]] float RenderScale() const { return m_RenderScale; }
  // Saves what the last RenderFrame drew (call before the swap).
  bool SaveScreenshot(const std::filesystem::path& path) const;

  // Extra 2D drawing after the UI (debug readouts, tests), called inside the canvas batch.
  std::vector<std::function<void(Canvas2D&)>> overlays;

  [[nodiscard]] SceneRenderer& Scene() { return m_Scene; }
  [[nodiscard]] Canvas2D& Canvas() { return m_Canvas; }
  [[nodiscard]] FontLibrary& Fonts() { return m_Fonts; }

 private:
  FontLibrary m_Fonts;
  Canvas2D m_Canvas;
  SceneRenderer m_Scene;
  bool m_Ready = false;
  float m_RenderScale = 1.0f;
  int m_Width = 0;
  int m_Height = 0;
};

}  // namespace engine
