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

namespace {

float ByteLevel(float v) { return static_cast<float>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)) / 255.0f; }

// The item of `items` that lays one translucent flat colour over the whole window (a panel's
// dimming layer), or items.size(). Its colour comes back as the canvas would blend it: every
// channel on its byte level.
size_t FindDimmingLayer(std::span<const UiDrawItem> items, int width, int height, glm::vec4& color) {
  for (size_t i = 0; i < items.size(); ++i) {
    const UiDrawItem& item = items[i];
    if (item.kind != UiDrawKind::Image || !(item.shape.empty() || item.shape == "rect")) continue;
    const glm::vec4& c = item.color;
    if (!std::isfinite(c.r + c.g + c.b + c.a)) continue;
    const UiRect r = item.clip.Normalized();
    if (!(r.x <= 0.0f && r.y <= 0.0f && r.x + r.width >= static_cast<float>(width) && r.y + r.height >= static_cast<float>(height))) continue;
    color = {ByteLevel(c.r), ByteLevel(c.g), ByteLevel(c.b), ByteLevel(c.a)};
    // Nothing to blend, or nothing shows through it: drawn as it is.
    if (color.a > 0.0f && color.a < 1.0f) return i;
  }
  return items.size();
}

}  // namespace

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
  UiDrawList ui;
  if (const UiSystem* system = world.GetSubsystem<UiSystem>()) ui = system->CollectDrawList();
  const std::span<const UiDrawItem> all(ui);
  const auto layer = static_cast<size_t>(
      std::find_if(all.begin(), all.end(), [](const UiDrawItem& i) { return i.kind == UiDrawKind::SceneLayer; }) - all.begin());
  // A full-window dimming layer (a panel's) costs a blended pixel for every pixel of the window,
  // which software GL pays in full. Everything under it is drawn dimmed instead and the layer is
  // left out. Only where the window keeps no alpha: the layer would also change the alpha.
  glm::vec4 dim(0.0f);
  const size_t dimLayer = m_Canvas.TargetHasAlpha() ? layer : FindDimmingLayer(all.first(layer), width, height, dim);
  const bool dimmed = dimLayer < layer;
  m_Scene.SetDimming(dimmed ? dim : glm::vec4(0.0f));
  m_Canvas.SetDimming(dimmed ? dim : glm::vec4(0.0f));
  m_Scene.Render(world, width, height, static_cast<float>(world.GetTime().realTime), m_RenderScale);
  m_Canvas.Begin(width, height);
  if (const Camera* cam = Camera::MainCamera(world)) DrawWorldTexts(world, *cam, m_Canvas, width, height);
  m_Canvas.End();
  m_Scene.RenderOverlay();
  // The UI up to its particle layer (all of it without one), the particles shown with the UI,
  // then the rest of the UI; the part under a left-out dimming layer is drawn dimmed.
  if (dimmed && dimLayer > 0) {
    m_Canvas.Begin(width, height);
    m_Canvas.DrawUiList(all.first(dimLayer));
    m_Canvas.End();
  }
  m_Scene.SetDimming(glm::vec4(0.0f));
  m_Canvas.SetDimming(glm::vec4(0.0f));
  const size_t first = dimmed ? dimLayer + 1 : 0;
  m_Canvas.Begin(width, height);
  m_Canvas.DrawUiList(all.subspan(first, layer - first));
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
