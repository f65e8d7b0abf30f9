#pragma once
// Immediate 2D drawing for the UI, text and icons, in screen pixels with the origin at the
// bottom-left, y up (as pointer input). Shapes are signed-distance quads with one pixel of
// antialiasing; text uses the FontLibrary's atlas pages. Everything between Begin and End is
// batched into as few draw calls as the atlas pages allow (usually one), in call order: later
// calls are drawn on top.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/shader_program.h"
#include "engine/render/text_layout.h"
#include "engine/ui/ui_draw_item.h"

namespace engine {

class Canvas2D {
 public:
  Canvas2D() = default;
  ~Canvas2D();
  Canvas2D(const Canvas2D&) = delete;
  Canvas2D& operator=(const Canvas2D&) = delete;

  // Needs a current GL context with the window's framebuffer bound: the canvas draws into that
  // framebuffer and reads its format here. `fonts` must outlive the canvas.
  bool Init(FontLibrary& fonts);
  void Release();

  // Starts a batch for a framebuffer of width x height pixels.
  void Begin(int width, int height);
  // Draws everything batched since Begin (blending on, depth and culling off).
  void End();

  // Draws every colour as it would look under a layer of dim.rgb at opacity dim.a blended over
  // the framebuffer afterwards (see SceneRenderer::SetDimming); zero (the default) draws as
  // without it. Applies from the next End on and is kept until set again.
  void SetDimming(const glm::vec4& dim);
  // Whether the framebuffer keeps alpha (read at Init): then the canvas blends alpha as coverage.
  [[nodiscard]] bool TargetHasAlpha() const { return m_TargetHasAlpha; }

  // Clipping: only pixels inside the rectangle are drawn until ResetClip (or the next Begin).
  void SetClip(const UiRect& rect);
  void ResetClip();

  void DrawRect(const UiRect& rect, const glm::vec4& color, float cornerRadius = 0.0f);
  void DrawRectOutline(const UiRect& rect, const glm::vec4& color, float thickness, float cornerRadius = 0.0f);
  void DrawCircle(glm::vec2 center, float radius, const glm::vec4& color);
  void DrawRing(glm::vec2 center, float radius, float thickness, const glm::vec4& color);
  // A rectangle of half size `half` turned by `angle` radians (counter-clockwise) about its centre.
  void DrawRotatedRect(glm::vec2 center, glm::vec2 half, float angle, const glm::vec4& color, float cornerRadius = 0.0f);
  // A thick segment with round ends.
  void DrawLine(glm::vec2 a, glm::vec2 b, float thickness, const glm::vec4& color);
  // A polyline of round-ended segments along an arc (angles in radians, counter-clockwise from +x).
  void DrawArc(glm::vec2 center, float radius, float from, float to, float thickness, const glm::vec4& color);
  // A polygon that is convex, or star-shaped around the mean of its corners (a star), corners in
  // order around it; its outline is antialiased.
  void DrawConvexPolygon(const std::vector<glm::vec2>& corners, const glm::vec4& color);

  // Text anchored at `pos`: the alignment says which point of the text block `pos` is (Center:
  // its middle; BottomLeft: the left end of the last line's bottom). Returns the block's size.
  glm::vec2 DrawText(std::string_view text, glm::vec2 pos, float pixelSize, const glm::vec4& color,
                     TextAlignment alignment = TextAlignment::BottomLeft, bool bold = false);
  // Rich-text runs laid out (and wrapped) inside `rect`.
  void DrawTextRuns(const std::vector<UiTextRun>& runs, const UiRect& rect, TextAlignment alignment, bool wrap = true);
  void DrawTextLayout(const TextLayout& layout, glm::vec2 offset = glm::vec2(0.0f), float alphaScale = 1.0f);
  [[nodiscard]] glm::vec2 MeasureText(std::string_view text, float pixelSize, bool bold = false);

  // A vector icon ("gear", "speaker", ...: see internal/vector_icons.h) fitted into `rect`. Unknown names
  // are logged once and drawn as a plain rounded square.
  void DrawIcon(std::string_view name, const UiRect& rect, const glm::vec4& color);
  // Every item of (a part of) a UI draw list, in order.
  void DrawUiList(std::span<const UiDrawItem> items);

  // A textured glyph quad with free corners (world-space text projected to the screen):
  // corners bottom-left, bottom-right, top-right, top-left; uv of the top-left and bottom-right.
  void DrawGlyphQuad(const glm::vec2 corners[4], glm::vec2 uvTopLeft, glm::vec2 uvBottomRight, int page, const glm::vec4& color);

  [[nodiscard]] FontLibrary& Fonts() { return *m_Fonts; }
  [[nodiscard]] int LastDrawCalls() const { return m_LastDrawCalls; }
  [[nodiscard]] glm::ivec2 Size() const { return m_Size; }

 private:
  struct Vertex {
    float x, y;
    float u, v;
    uint8_t rgba[4];
    float shape[4];  // shapes: halfW, halfH, radius, stroke
    float clip[4];   // minX, minY, maxX, maxY
  };
  // The last three test the clip; a kind plus kClippedKinds is its clipped program.
  enum class Kind : uint8_t { Shape, Text, Edge, Solid, ShapeClipped, TextClipped, EdgeClipped };
  static constexpr int kKinds = 7;
  static constexpr int kClippedKinds = 4;
  struct Batch {
    size_t first;
    Kind kind;
    int page;  // atlas page of text; -1 for shapes
    bool nearest;  // text read through the nearest-texel sampler (see TexelExact)
  };
  void Push(const Vertex& v) { m_Vertices.push_back(v); }
  Vertex Make(glm::vec2 p, glm::vec2 uv, const glm::vec4& color, const float shape[4]) const;
  bool SolidQuad(glm::vec2 center, glm::vec2 half, const glm::vec4& color);
  void ShapeQuad(glm::vec2 center, glm::vec2 half, glm::vec2 axisX, const glm::vec4& color, float radius, float stroke);
  void Use(Kind kind, int page, bool nearest = false);
  void PushGlyph(const glm::vec2 corners[4], glm::vec2 uvTopLeft, glm::vec2 uvBottomRight, int page, const glm::vec4& color, bool nearest);
  void UploadPages();
  void DrawImageItem(const UiDrawItem& item);

  FontLibrary* m_Fonts = nullptr;
  ShaderProgram m_Programs[kKinds];
  unsigned m_Vao = 0;
  unsigned m_Vbo = 0;
  unsigned m_WhiteTexture = 0;
  unsigned m_NearestSampler = 0;
  std::vector<unsigned> m_PageTextures;
  uint32_t m_PageGeneration = 0;
  std::vector<Vertex> m_Vertices;
  std::vector<Batch> m_Batches;
  glm::ivec2 m_Size{0};
  float m_Clip[4] = {-1e9f, -1e9f, 1e9f, 1e9f};
  glm::vec4 m_Dim{0.0f};  // see SetDimming
  int m_LastDrawCalls = 0;
  bool m_TargetHasAlpha = true;  // the window's framebuffer stores alpha (read at Init)
  std::unordered_set<std::string> m_Unknown;  // sprite/icon names already reported
};

}  // namespace engine
