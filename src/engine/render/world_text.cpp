#include "engine/render/internal/world_text.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/graphics/mesh_renderer.h"
#include "engine/graphics/text_mesh.h"
#include "engine/render/canvas_2d.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "engine/ui/internal/rich_text.h"

namespace engine {
namespace {

constexpr float kMinPixels = 3.0f;  // smaller than this cannot be read: skipped

struct Placed {
  const TextMesh* text;
  glm::vec3 position;
  float depth;   // along the view axis
  float pixels;  // em size on screen
};

glm::vec2 ToScreen(const glm::mat4& viewProj, const glm::vec3& p, int width, int height, bool& ok) {
  const glm::vec4 clip = viewProj * glm::vec4(p, 1.0f);
  ok = ok && clip.w > 1e-4f;
  const float w = clip.w > 1e-4f ? clip.w : 1e-4f;
  return {(clip.x / w * 0.5f + 0.5f) * static_cast<float>(width), (clip.y / w * 0.5f + 0.5f) * static_cast<float>(height)};
}

// One copy of the glyphs: drawn `offset` pixels away, in `color` (times each glyph's alpha) or,
// without a colour, in the glyphs' own colours. An outline copy draws each glyph's baked
// outline `outline` baked pixels thick (which stands for eight copies of the glyph moved that
// far around it).
struct Pass {
  glm::vec2 offset{0.0f};
  bool tinted = false;
  glm::vec4 color{1.0f};
  int outline = 0;
};

// Shadow first, then the outline, then the glyphs. `k` is screen pixels per baked pixel.
int Passes(const TextMesh& t, float pixels, float k, Pass (&out)[3]) {
  int n = 0;
  const float outline = t.OutlineColor.a > 0.0f ? std::max(1.0f, std::round(pixels * t.OutlineWidth)) : 0.0f;
  if (t.ShadowColor.a > 0.0f) {
    const float drop = std::max(1.0f, std::round(pixels * 0.06f)) + outline;
    out[n++] = {glm::vec2(1.0f, -1.0f) * drop, true, t.ShadowColor, 0};
  }
  if (outline > 0.0f) out[n++] = {glm::vec2(0.0f), true, t.OutlineColor, std::max(1, static_cast<int>(std::lround(outline / k)))};
  out[n++] = {};
  return n;
}

// Where a faded text's outline runs along a glyph's edge, three of the eight copies it stands
// for lay over one another there, each at the faded alpha: its outline keeps that opacity.
constexpr int kOutlineCopiesAlongAnEdge = 3;

glm::vec4 PassColor(const Pass& pass, const glm::vec4& glyph) {
  if (!pass.tinted) return glyph;
  float alpha = pass.color.a * glyph.a;
  if (pass.outline > 0 && alpha < 1.0f) alpha = 1.0f - std::pow(1.0f - std::max(alpha, 0.0f), static_cast<float>(kOutlineCopiesAlongAnEdge));
  return {glm::vec3(pass.color), alpha};
}

// The quad of `q`'s outline `radius` baked pixels thick: the glyph's box grown by the radius.
GlyphQuad OutlineQuad(FontLibrary& fonts, const GlyphQuad& q, int radius) {
  const GlyphInfo& o = fonts.OutlineGlyph(q.bold, q.pixelSize, q.codepoint, radius);
  GlyphQuad out = q;
  if (!(o.right > o.left && o.top > o.bottom)) {
    out.max = out.min;  // no room in the atlas: no outline
    return out;
  }
  const float r = static_cast<float>(radius);
  out.min -= r;
  out.max += r;
  out.uvMin = {o.u0, o.v0};
  out.uvMax = {o.u1, o.v1};
  out.page = o.page;
  return out;
}

void DrawOne(const Placed& p, const glm::mat4& viewProj, Canvas2D& canvas, int width, int height) {
  const TextMesh& t = *p.text;
  const int baked = FontLibrary::PixelSizeFor(p.pixels);
  const RichTextStyle style{.color = t.Color, .size = static_cast<float>(baked), .bold = t.Bold, .italic = false};
  const std::vector<UiTextRun> runs = ParseRichText(t.Text, style, t.RichText);
  // Laid out around the origin in baked pixels, then placed.
  const TextLayout layout = LayoutText(canvas.Fonts(), runs, {{0.0f, 0.0f, 0.0f, 0.0f}, t.Alignment, false});
  const float k = p.pixels / static_cast<float>(baked);  // > 1 only past the largest baked size
  Pass passes[3];
  const int passCount = Passes(t, p.pixels, k, passes);
  TextLayout outline;
  for (int i = 0; i < passCount; ++i)
    if (passes[i].outline > 0)
      for (const GlyphQuad& q : layout.quads) outline.quads.push_back(OutlineQuad(canvas.Fonts(), q, passes[i].outline));
  const auto quadsOf = [&](const Pass& pass) -> const std::vector<GlyphQuad>& { return pass.outline > 0 ? outline.quads : layout.quads; };

  if (t.Billboard) {
    bool ok = true;
    const glm::vec2 anchor = glm::round(ToScreen(viewProj, p.position, width, height, ok));
    if (!ok) return;
    TextLayout copy;
    for (int i = 0; i < passCount; ++i) {
      copy.quads = quadsOf(passes[i]);
      for (GlyphQuad& q : copy.quads) {
        q.min *= k;
        q.max *= k;
        q.baseline *= k;
        q.color = PassColor(passes[i], q.color);
      }
      canvas.DrawTextLayout(copy, anchor + passes[i].offset);
    }
    return;
  }
  // Flat text: the glyph corners are placed in the object's plane and projected one by one.
  const Transform& tr = t.GetTransform();
  const float worldPerPixel = t.FontSize / static_cast<float>(baked);
  // Reads along the object's +x with +y up, facing a camera that looks along its +z.
  const glm::vec3 right = tr.Rotation() * glm::vec3(1.0f, 0.0f, 0.0f) * worldPerPixel;
  const glm::vec3 up = tr.Rotation() * glm::vec3(0.0f, 1.0f, 0.0f) * worldPerPixel;
  for (int i = 0; i < passCount; ++i)
    for (const GlyphQuad& q : quadsOf(passes[i])) {
      if (!(q.max.x > q.min.x)) continue;
      const glm::vec2 local[4] = {{q.min.x, q.min.y}, {q.max.x, q.min.y}, {q.max.x, q.max.y}, {q.min.x, q.max.y}};
      glm::vec2 corners[4];
      bool ok = true;
      for (int c = 0; c < 4; ++c)
        corners[c] = ToScreen(viewProj, p.position + right * local[c].x + up * local[c].y, width, height, ok) + passes[i].offset;
      if (ok) canvas.DrawGlyphQuad(corners, q.uvMin, q.uvMax, q.page, PassColor(passes[i], q.color));
    }
}

}  // namespace

int DrawWorldTexts(World& world, const Camera& camera, Canvas2D& canvas, int width, int height) {
  std::vector<TextMesh*> texts;
  world.FindObjectsOfType<TextMesh>(texts);
  if (texts.empty()) return 0;
  const float aspect = static_cast<float>(width) / static_cast<float>(std::max(1, height));
  const glm::mat4 view = camera.View();
  const glm::mat4 viewProj = camera.Projection(aspect) * view;
  const float focal = static_cast<float>(height) / (2.0f * std::tan(glm::radians(camera.FieldOfView) * 0.5f));
  std::vector<Placed> placed;
  for (const TextMesh* t : texts) {
    if (!t->Enabled() || t->Text.empty() || t->Color.a <= 0.0f || !(t->FontSize > 0.0f)) continue;
    const glm::vec3 pos = t->GetTransform().Position();
    const float depth = (view * glm::vec4(pos, 1.0f)).z;  // view space looks along +z
    if (depth <= camera.Near || depth >= camera.Far) continue;
    const float pixels = t->FontSize * focal / depth;
    if (!std::isfinite(pixels) || pixels < kMinPixels) continue;
    placed.push_back({t, pos, depth, pixels});
  }
  std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) { return a.depth > b.depth; });
  for (const Placed& p : placed) DrawOne(p, viewProj, canvas, width, height);
  return static_cast<int>(placed.size());
}

}  // namespace engine
