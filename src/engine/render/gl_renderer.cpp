#include "engine/render/gl_renderer.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "engine/core/log.h"
#include "engine/graphics/mesh_renderer.h"
#include "engine/render/internal/screenshot.h"
#include "engine/render/internal/world_text.h"
#include "engine/scene/world.h"
#include "engine/ui/ui_system.h"

namespace engine {

GlRenderer::~GlRenderer() { Shutdown(); }

bool GlRenderer::Init(const std::filesystem::path& fontsDir) {
  m_Fonts.LoadDirectory(fontsDir);
  const bool canvas = m_Canvas.Init(m_Fonts);
  const bool scene = m_Scene.Init();
  m_Ready = canvas && scene;
  if (!m_Ready) Log::Error("renderer: GL resources could not be created");
  return m_Ready;
}

void GlRenderer::Shutdown() {
  if (!m_Ready) return;
  m_Canvas.Release();
  m_Scene.Release();
  m_Ready = false;
}

void GlRenderer::RenderFrame(World& world, int width, int height) {
  if (!m_Ready) return;
  m_Width = width;
  m_Height = height;
  m_Fonts.BeginFrame();
  m_Scene.Render(world, width, height, static_cast<float>(world.GetTime().realTime), m_RenderScale);
  m_Canvas.Begin(width, height);
  if (const Camera* cam = Camera::MainCamera(world)) DrawWorldTexts(world, *cam, m_Canvas, width, height);
  m_Canvas.End();
  m_Scene.RenderOverlay();
  // The UI up to its particle layer (all of it without one), the particles shown with the UI,
  // then the rest of the UI.
  UiDrawList ui;
  if (const UiSystem* system = world.GetSubsystem<UiSystem>()) ui = system->CollectDrawList();
  const std::span<const UiDrawItem> all(ui);
  const auto layer = static_cast<size_t>(
      std::find_if(all.begin(), all.end(), [](const UiDrawItem& i) { return i.kind == UiDrawKind::SceneLayer; }) - all.begin());
  m_Canvas.Begin(width, height);
  m_Canvas.DrawUiList(all.first(layer));
  m_Canvas.End();
  m_Scene.RenderAboveUi();
  if (layer < all.size()) {
    m_Canvas.Begin(width, height);
    m_Canvas.DrawUiList(all.subspan(layer + 1));
    m_Canvas.End();
  }
  if (overlays.empty()) return;
  m_Canvas.Begin(width, height);
  for (const auto& overlay : overlays) overlay(m_Canvas);
  m_Canvas.End();
}

void GlRenderer::SetRenderScale(float scale) {
  m_RenderScale = std::isnan(scale) ? 1.0f : std::clamp(scale, kMinRenderScale, 1.0f);
}

bool GlRenderer::SaveScreenshot(const std::filesystem::path& path) const {
  return engine::SaveScreenshot(path, m_Width, m_Height);
}

}  // namespace engine
