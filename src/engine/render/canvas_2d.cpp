/*
 * Turns 2D drawing calls into triangles collected on the CPU and draws them with OpenGL in one go.
 * Each call picks a batch through Use, builds its corners with Make and appends them; End then
 * uploads changed atlas pages and the vertices, and issues one draw call per batch in call order.
 * Init must succeed first, and each frame runs Begin, the drawing calls, then End. The current
 * clip is copied into every vertex as it is made, while dimming is a uniform read at End and so
 * covers the whole frame.
 */
#include "engine/render/canvas_2d.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/render/internal/gl.h"
#include "engine/render/internal/vector_icons.h"

namespace engine {
namespace {

// Pixel positions map to clip space: x = 270 on a 540-pixel-wide screen gives 270 / 540 * 2 - 1 =
// 0. Blending is linear, so mixing the dim colour in here gives the same result as a layer laid on
// top, as long as what lies underneath is dimmed too.
constexpr const char* kVertex = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aShape;
layout(location = 4) in vec4 aClip;
uniform vec2 uScreen;
uniform vec4 uDim;     // see Canvas2D::SetDimming
out vec2 vUV;
flat out vec4 vColor;  // one colour per quad or polygon: nothing to interpolate per pixel
flat out vec4 vShape;
flat out vec4 vClip;
void main() {
  vUV = aUV;
  vColor = vec4(mix(aColor.rgb, uDim.rgb, uDim.a), aColor.a);
  vShape = aShape;
  vClip = aClip;
  gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// One source, seven programs (SHAPE, TEXT, EDGE, each also with CLIP, and SOLID): on software GL
// every branch of a shader costs on every pixel, so each kind of quad gets a program with only its
// own path, and only quads drawn under a clip (SetClip) test it. SOLID fills sharp rectangles on
// whole pixels inside the clip (the screen's dimming layers): neither the clip nor an edge needs a
// test there.
constexpr const char* kFragment = R"(
in vec2 vUV;
flat in vec4 vColor;
flat in vec4 vShape;
flat in vec4 vClip;
uniform sampler2D uAtlas;
out vec4 outColor;
void main() {
#if defined(SOLID)
  outColor = vColor;
#elif defined(CLIP)
  vec2 fc = gl_FragCoord.xy;
  if (fc.x < vClip.x || fc.y < vClip.y || fc.x > vClip.z || fc.y > vClip.w) discard;
#endif
#if defined(SOLID)
#elif defined(SHAPE)
  // Rounded box: uv is the offset from the centre in pixels.
  vec2 q = abs(vUV) - vShape.xy + vShape.z;
  float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - vShape.z;
  if (vShape.w > 0.0) d = abs(d + vShape.w * 0.5) - vShape.w * 0.5;
  float a = clamp(0.5 - d, 0.0, 1.0);
#elif defined(TEXT)
  float a = texture(uAtlas, vUV).r;
#else
  float a = clamp(vUV.x, 0.0, 1.0);  // distance to the polygon's outline, pixels
#endif
#if !defined(SOLID)
  outColor = vec4(vColor.rgb, vColor.a * a);
#endif
}
)";

uint8_t ToByte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(std::isfinite(v) ? v : 0.0f, 0.0f, 1.0f) * 255.0f)); }

// Fills the shape attribute where no shape is needed: only the rounded-box program reads it, so
// these numbers and those of kEdgeShape do not affect the picture.
constexpr float kTextShape[4] = {-1.0f, 0.0f, 0.0f, 0.0f};

// Whether an upright glyph quad from `lo` to `hi` (pixels) lies on whole pixels and shows its
// atlas box texel for pixel. Then every pixel centre falls on a texel centre, where the linear
// filter reads that one texel as the nearest filter does; the nearest filter costs software GL
// about half as much per pixel.
bool TexelExact(glm::vec2 lo, glm::vec2 hi, glm::vec2 uvTopLeft, glm::vec2 uvBottomRight) {
  if (lo != glm::floor(lo) || hi != glm::floor(hi)) return false;
  const float texels = static_cast<float>(FontLibrary::kPageSize);
  // The comparison is exact on purpose: a 12-pixel-wide quad must span 12 / kPageSize in u. A miss
  // through rounding only means the linear filter is used. The uv difference is bottom minus top
  // because v grows downwards in the atlas.
  return hi.x - lo.x == (uvBottomRight.x - uvTopLeft.x) * texels && hi.y - lo.y == (uvBottomRight.y - uvTopLeft.y) * texels;
}
constexpr float kEdgeShape[4] = {-2.0f, 0.0f, 0.0f, 0.0f};

}  // namespace

// Deletes GL objects if Init made them, so the context must still be current at that point.
Canvas2D::~Canvas2D() { Release(); }

bool Canvas2D::Init(FontLibrary& fonts) {
  m_Fonts = &fonts;
  // The order must match Kind, whose value indexes m_Programs, with each clipped program
  // kClippedKinds places after its plain one.
  const char* defines[kKinds] = {"#define SHAPE\n",           "#define TEXT\n",           "#define EDGE\n",          "#define SOLID\n",
                                 "#define SHAPE\n#define CLIP\n", "#define TEXT\n#define CLIP\n", "#define EDGE\n#define CLIP\n"};
  for (int k = 0; k < kKinds; ++k)
    if (!m_Programs[k].Build("canvas2d", kVertex, kFragment, defines[k])) return false;
  glGenVertexArrays(1, &m_Vao);
  glGenBuffers(1, &m_Vbo);
  glBindVertexArray(m_Vao);
  glBindBuffer(GL_ARRAY_BUFFER, m_Vbo);
  const auto stride = static_cast<GLsizei>(sizeof(Vertex));
  // The attribute numbers here must match the layout locations in kVertex, and the offsets follow
  // Vertex.
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, x)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, u)));
  glEnableVertexAttribArray(2);
  // Normalised: bytes 0 to 255 reach the shader as 0.0 to 1.0.
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(Vertex, rgba)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, shape)));
  glEnableVertexAttribArray(4);
  glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, clip)));
  glBindVertexArray(0);
  // A single full-coverage texel, bound for batches that have no atlas page so that the sampler
  // still has a valid texture.
  const uint8_t white = 255;
  glGenTextures(1, &m_WhiteTexture);
  glBindTexture(GL_TEXTURE_2D, m_WhiteTexture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, 1, 1, 0, GL_RED, GL_UNSIGNED_BYTE, &white);
  // The default minifying filter expects mipmaps; without this setting the texture would be
  // incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  // A bound sampler object overrides the texture's own filter, so one atlas page can be read with
  // either filter without changing its parameters between batches.
  glGenSamplers(1, &m_NearestSampler);
  glSamplerParameteri(m_NearestSampler, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glSamplerParameteri(m_NearestSampler, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glSamplerParameteri(m_NearestSampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glSamplerParameteri(m_NearestSampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  GLint alphaBits = 0;
  // Describes the framebuffer bound at this moment, so the window's must be bound when Init runs.
  glGetIntegerv(GL_ALPHA_BITS, &alphaBits);
  m_TargetHasAlpha = alphaBits > 0;
  return !gl::CheckError("Canvas2D::Init");
}

// Handles are zeroed and lists emptied as they are deleted, so calling this twice, or before Init,
// does nothing more. The destructor relies on that after an explicit Release.
void Canvas2D::Release() {
  if (m_Vbo) glDeleteBuffers(1, &m_Vbo);
  if (m_Vao) glDeleteVertexArrays(1, &m_Vao);
  if (m_WhiteTexture) glDeleteTextures(1, &m_WhiteTexture);
  if (m_NearestSampler) glDeleteSamplers(1, &m_NearestSampler);
  m_NearestSampler = 0;
  if (!m_PageTextures.empty()) glDeleteTextures(static_cast<GLsizei>(m_PageTextures.size()), m_PageTextures.data());
  m_PageTextures.clear();
  m_Vbo = m_Vao = m_WhiteTexture = 0;
  for (ShaderProgram& p : m_Programs) p.Release();
}

void Canvas2D::SetDimming(const glm::vec4& dim) {
  // One NaN or infinite component makes the sum non-finite, which turns dimming off rather than
  // spoiling every colour.
  m_Dim = std::isfinite(dim.r + dim.g + dim.b + dim.a) ? glm::clamp(dim, 0.0f, 1.0f) : glm::vec4(0.0f);
}

void Canvas2D::Begin(int width, int height) {
  // At least 1 x 1, because the vertex shader divides by the size.
  m_Size = {std::max(1, width), std::max(1, height)};
  m_Vertices.clear();
  m_Batches.clear();
  // Keeps a clip left over from the last frame from cutting this one.
  ResetClip();
}

void Canvas2D::SetClip(const UiRect& rect) {
  const UiRect r = rect.Normalized();
  m_Clip[0] = r.x;
  m_Clip[1] = r.y;
  m_Clip[2] = r.x + r.width;
  m_Clip[3] = r.y + r.height;
}

void Canvas2D::ResetClip() {
  // Far beyond any screen, so Use sees nothing to cut and picks the programs without a clip test.
  m_Clip[0] = m_Clip[1] = -1e9f;
  m_Clip[2] = m_Clip[3] = 1e9f;
}

// Because each vertex carries the clip in force when it was made, a later SetClip does not touch
// earlier quads, and quads with different clips can share a batch.
Canvas2D::Vertex Canvas2D::Make(glm::vec2 p, glm::vec2 uv, const glm::vec4& color, const float shape[4]) const {
  Vertex v{};
  v.x = p.x;
  v.y = p.y;
  v.u = uv.x;
  v.v = uv.y;
  v.rgba[0] = ToByte(color.r);
  v.rgba[1] = ToByte(color.g);
  v.rgba[2] = ToByte(color.b);
  v.rgba[3] = ToByte(color.a);
  std::copy(shape, shape + 4, v.shape);
  std::copy(m_Clip, m_Clip + 4, v.clip);
  return v;
}

// Must run before the vertices are pushed: a new batch starts at the current vertex count. Only
// the last batch can be extended, which keeps the call order, so text, a shape and text again on
// one page make three batches.
void Canvas2D::Use(Kind kind, int page, bool nearest) {
  // A clip that leaves the whole framebuffer in cuts nothing: no test.
  const bool clipped = m_Clip[0] > 0.0f || m_Clip[1] > 0.0f || m_Clip[2] < static_cast<float>(m_Size.x) || m_Clip[3] < static_cast<float>(m_Size.y);
  // Shape (0) becomes ShapeClipped (4). Solid has no clipped program; SolidQuad uses it only for
  // rectangles already inside the clip.
  if (clipped && kind != Kind::Solid) kind = static_cast<Kind>(static_cast<int>(kind) + kClippedKinds);
  Batch* last = m_Batches.empty() ? nullptr : &m_Batches.back();
  // Page -1 means no particular page and fits with any; line by line, a batch without a page takes
  // the first real one that joins it.
  const bool samePage = page < 0 || !last || last->page < 0 || last->page == page;
  if (!last || last->kind != kind || !samePage || last->nearest != nearest) {
    m_Batches.push_back({m_Vertices.size(), kind, page, nearest});
    return;
  }
  if (page >= 0) last->page = page;
}

// A sharp, unrotated rectangle whose edges lie on whole pixels (or off the screen) and inside
// the clip covers exactly the pixels the rounded-box program gives full coverage and leaves the
// rest as they are, so it is drawn as a plain quad: no distance, no clip test per pixel.
bool Canvas2D::SolidQuad(glm::vec2 center, glm::vec2 half, const glm::vec4& color) {
  // Cutting to the screen first lets edges outside it be fractional: a rectangle from x = -10.5 to
  // 100 becomes 0 to 100 and passes the whole-pixel test.
  const glm::vec2 lo = glm::max(center - half, glm::vec2(0.0f));
  const glm::vec2 hi = glm::min(center + half, glm::vec2(m_Size));
  // False hands the rectangle back to ShapeQuad, which antialiases the edges and tests the clip.
  if (lo != glm::floor(lo) || hi != glm::floor(hi)) return false;
  if (lo.x < m_Clip[0] || lo.y < m_Clip[1] || hi.x > m_Clip[2] || hi.y > m_Clip[3]) return false;
  // True means handled, so ShapeQuad stops although nothing was added.
  if (!(lo.x < hi.x && lo.y < hi.y)) return true;  // wholly off the screen
  Use(Kind::Solid, -1);
  const glm::vec2 corners[4] = {lo, {hi.x, lo.y}, hi, {lo.x, hi.y}};
  Vertex v[4];
  for (int i = 0; i < 4; ++i) v[i] = Make(corners[i], {0.0f, 0.0f}, color, kTextShape);
  for (int i : {0, 1, 2, 0, 2, 3}) Push(v[i]);
  return true;
}

void Canvas2D::ShapeQuad(glm::vec2 center, glm::vec2 half, glm::vec2 axisX, const glm::vec4& color, float radius, float stroke) {
  // Written as !(x > 0) so that NaN sizes are rejected along with zero and negative ones.
  if (color.a <= 0.0f || !(half.x > 0.0f) || !(half.y > 0.0f) || !std::isfinite(center.x + center.y + half.x + half.y)) return;
  if (radius <= 0.0f && stroke <= 0.0f && axisX == glm::vec2(1.0f, 0.0f) && SolidQuad(center, half, color)) return;
  Use(Kind::Shape, -1);
  const glm::vec2 axisY(-axisX.y, axisX.x);
  const glm::vec2 e = half + 1.0f;  // one pixel of room for the antialiased edge
  // Keeps the corner arcs within the box: a 100 x 20 rectangle asked for radius 30 gets 10, which
  // makes a pill.
  radius = std::clamp(radius, 0.0f, std::min(half.x, half.y));
  // A stroke of 0 tells the shader to fill. Otherwise the band lies inside the outline: radius 20
  // with stroke 4 covers distances 16 to 20 from the centre.
  const float shape[4] = {half.x, half.y, radius, std::max(0.0f, stroke)};
  const glm::vec2 local[4] = {{-e.x, -e.y}, {e.x, -e.y}, {e.x, e.y}, {-e.x, e.y}};
  Vertex v[4];
  // Only the position is rotated. The uv keeps the offset in the box's own axes, so the shader's
  // distance formula needs no angle.
  for (int i = 0; i < 4; ++i) v[i] = Make(center + axisX * local[i].x + axisY * local[i].y, local[i], color, shape);
  for (int i : {0, 1, 2, 0, 2, 3}) Push(v[i]);
}

void Canvas2D::DrawRect(const UiRect& rect, const glm::vec4& color, float cornerRadius) {
  const UiRect r = rect.Normalized();
  ShapeQuad(r.Center(), r.Size() * 0.5f, {1.0f, 0.0f}, color, cornerRadius, 0.0f);
}

void Canvas2D::DrawRectOutline(const UiRect& rect, const glm::vec4& color, float thickness, float cornerRadius) {
  const UiRect r = rect.Normalized();
  ShapeQuad(r.Center(), r.Size() * 0.5f, {1.0f, 0.0f}, color, cornerRadius, thickness);
}

void Canvas2D::DrawCircle(glm::vec2 center, float radius, const glm::vec4& color) {
  // A circle is a square box whose corner radius equals its half size.
  ShapeQuad(center, glm::vec2(radius), {1.0f, 0.0f}, color, radius, 0.0f);
}

void Canvas2D::DrawRing(glm::vec2 center, float radius, float thickness, const glm::vec4& color) {
  ShapeQuad(center, glm::vec2(radius), {1.0f, 0.0f}, color, radius, thickness);
}

void Canvas2D::DrawRotatedRect(glm::vec2 center, glm::vec2 half, float angle, const glm::vec4& color, float cornerRadius) {
  ShapeQuad(center, half, {std::cos(angle), std::sin(angle)}, color, cornerRadius, 0.0f);
}

void Canvas2D::DrawLine(glm::vec2 a, glm::vec2 b, float thickness, const glm::vec4& color) {
  const glm::vec2 d = b - a;
  const float len = glm::length(d);
  // A zero-length line has no direction; any axis will do, and the result is a round dot.
  const glm::vec2 axis = len > 1e-4f ? d / len : glm::vec2(1.0f, 0.0f);
  const float r = thickness * 0.5f;
  // The box reaches half the thickness past both ends to hold the round caps: from x = 0 to 100 at
  // thickness 10 it covers -5 to 105.
  ShapeQuad((a + b) * 0.5f, {len * 0.5f + r, r}, axis, color, r, 0.0f);
}

void Canvas2D::DrawArc(glm::vec2 center, float radius, float from, float to, float thickness, const glm::vec4& color) {
  // Aims at segments of about 6 pixels: a half turn at radius 24 is 75 pixels long and gets 12
  // steps. Arcs beyond 288 pixels stay at 48 steps with longer segments.
  const int steps = std::clamp(static_cast<int>(std::abs(to - from) * radius / 6.0f), 3, 48);
  glm::vec2 prev = center + radius * glm::vec2(std::cos(from), std::sin(from));
  for (int i = 1; i <= steps; ++i) {
    const float a = from + (to - from) * static_cast<float>(i) / static_cast<float>(steps);
    const glm::vec2 p = center + radius * glm::vec2(std::cos(a), std::sin(a));
    DrawLine(prev, p, thickness, color);
    prev = p;
  }
}

void Canvas2D::DrawConvexPolygon(const std::vector<glm::vec2>& corners, const glm::vec4& color) {
  if (corners.size() < 3 || color.a <= 0.0f) return;
  Use(Kind::Edge, -1);
  // The mean of the corners is the hub of a triangle fan, so the polygon must be visible as a
  // whole from that point.
  glm::vec2 c(0.0f);
  for (const glm::vec2& p : corners) c += p;
  c /= static_cast<float>(corners.size());
  for (size_t i = 0; i < corners.size(); ++i) {
    const glm::vec2 a = corners[i];
    const glm::vec2 b = corners[(i + 1) % corners.size()];
    const glm::vec2 e = b - a;
    const float len = glm::length(e);
    // Skips repeated corners, such as a closing copy of the first, which would divide by zero
    // below.
    if (len < 1e-4f) continue;
    // Distance from the centre to this edge: the fan triangle fades only along its outer edge.
    const float dist = std::abs(e.x * (c.y - a.y) - e.y * (c.x - a.x)) / len;
    // The distance is interpolated from the hub's value to 0 on the outline, and the shader clamps
    // it to coverage: half a pixel inside gives 0.5, one pixel or more is opaque.
    Push(Make(c, {dist, 0.0f}, color, kEdgeShape));
    Push(Make(a, {0.0f, 0.0f}, color, kEdgeShape));
    Push(Make(b, {0.0f, 0.0f}, color, kEdgeShape));
  }
}

void Canvas2D::DrawGlyphQuad(const glm::vec2 corners[4], glm::vec2 uvTopLeft, glm::vec2 uvBottomRight, int page,
                             const glm::vec4& color) {
  // Uses the linear filter, since corners projected from the world need not fall on whole pixels.
  PushGlyph(corners, uvTopLeft, uvBottomRight, page, color, false);
}

void Canvas2D::PushGlyph(const glm::vec2 corners[4], glm::vec2 uvTopLeft, glm::vec2 uvBottomRight, int page, const glm::vec4& color,
                         bool nearest) {
  if (color.a <= 0.0f) return;
  Use(Kind::Text, page, nearest);
  // Same order as the corners, from the bottom-left counter-clockwise. The bottom corners take the
  // larger v because the atlas runs downwards.
  const glm::vec2 uv[4] = {{uvTopLeft.x, uvBottomRight.y}, uvBottomRight, {uvBottomRight.x, uvTopLeft.y}, uvTopLeft};
  Vertex v[4];
  for (int i = 0; i < 4; ++i) v[i] = Make(corners[i], uv[i], color, kTextShape);
  for (int i : {0, 1, 2, 0, 2, 3}) Push(v[i]);
}

void Canvas2D::DrawTextLayout(const TextLayout& layout, glm::vec2 offset, float alphaScale) {
  for (const GlyphQuad& q : layout.quads) {
    // Slants the glyph about its baseline: with shear 0.2, an edge 20 pixels above moves 4 right
    // and one 5 below moves 1 left.
    const float lo = q.shear * (q.min.y - q.baseline);
    const float hi = q.shear * (q.max.y - q.baseline);
    const glm::vec2 corners[4] = {{q.min.x + lo + offset.x, q.min.y + offset.y},
                                  {q.max.x + lo + offset.x, q.min.y + offset.y},
                                  {q.max.x + hi + offset.x, q.max.y + offset.y},
                                  {q.min.x + hi + offset.x, q.max.y + offset.y}};
    glm::vec4 color = q.color;
    color.a *= alphaScale;
    // Corners 0 and 2 are the bottom-left and top-right. A slanted glyph is never texel-exact, so
    // it keeps the linear filter.
    PushGlyph(corners, q.uvMin, q.uvMax, q.page, color, q.shear == 0.0f && TexelExact(corners[0], corners[2], q.uvMin, q.uvMax));
  }
}

glm::vec2 Canvas2D::DrawText(std::string_view text, glm::vec2 pos, float pixelSize, const glm::vec4& color,
                             TextAlignment alignment, bool bold) {
  if (!m_Fonts) return {};
  // The anchor is passed as a rectangle of zero size, with wrapping off so that its zero width
  // cannot break lines.
  const TextLayout layout = LayoutText(*m_Fonts, text, pixelSize, bold, color, {{pos.x, pos.y, 0.0f, 0.0f}, alignment, false});
  DrawTextLayout(layout);
  return layout.size;
}

void Canvas2D::DrawTextRuns(const std::vector<UiTextRun>& runs, const UiRect& rect, TextAlignment alignment, bool wrap) {
  if (!m_Fonts) return;
  DrawTextLayout(LayoutText(*m_Fonts, runs, {rect, alignment, wrap}));
}

glm::vec2 Canvas2D::MeasureText(std::string_view text, float pixelSize, bool bold) {
  if (!m_Fonts) return {};
  // Runs the same layout call as DrawText, so the size agrees with what would be drawn.
  return LayoutText(*m_Fonts, text, pixelSize, bold, glm::vec4(1.0f), {{}, TextAlignment::BottomLeft, false}).size;
}

void Canvas2D::DrawIcon(std::string_view name, const UiRect& rect, const glm::vec4& color) {
  if (DrawVectorIcon(*this, name, rect, color)) return;
  // insert reports true only for a new name, so an icon drawn every frame logs one error.
  if (m_Unknown.insert(std::string(name)).second) Log::Errorf("UI: no icon named \"{}\"; drawing a plain square", name);
  const UiRect r = rect.Normalized();
  DrawRect(r, color, std::min(r.width, r.height) * 0.2f);
}

void Canvas2D::DrawImageItem(const UiDrawItem& item) {
  const UiRect rect = item.rect.Normalized();
  const UiRect clip = item.clip.Normalized();
  // The item's clip is the part of it to show; when it equals the full rectangle no clipping is
  // needed.
  const bool partial = !(clip == rect);
  const std::string_view shape = item.shape;
  if (shape == "rect" || shape.empty()) {
    // A plain rectangle cut by a rectangle is just a smaller one, so it needs no clip test.
    DrawRect(clip, item.color);
  } else if (shape == "rounded") {
    // A partly filled rounded bar keeps round ends: the filled part is a rounded bar itself.
    DrawRect(clip, item.color, item.cornerRadius);
  } else if (shape == "circle") {
    // A circle must keep its full outline while part of it is hidden, so it is drawn whole under a
    // clip. Icons below work the same way.
    if (partial) SetClip(clip);
    DrawRect(rect, item.color, std::min(rect.width, rect.height) * 0.5f);
    if (partial) ResetClip();
  } else if (shape.starts_with("icon:")) {
    if (partial) SetClip(clip);
    DrawIcon(shape.substr(5), rect, item.color);
    if (partial) ResetClip();
  } else {
    if (m_Unknown.insert(item.shape).second) Log::Errorf("UI: no sprite named \"{}\"; drawing a plain rectangle", item.shape);
    DrawRect(clip, item.color, item.cornerRadius);
  }
}

void Canvas2D::DrawUiList(std::span<const UiDrawItem> items) {
  for (const UiDrawItem& item : items) {
    if (item.kind == UiDrawKind::Image)
      DrawImageItem(item);
    else if (item.kind == UiDrawKind::Text)
      DrawTextRuns(item.runs, item.rect, item.alignment, true);
  }
}

void Canvas2D::UploadPages() {
  if (!m_Fonts) return;
  // A new generation means the uploaded pages no longer match the library's, so all are dropped
  // and the loop below creates them again.
  if (m_PageGeneration != m_Fonts->Generation()) {
    if (!m_PageTextures.empty()) glDeleteTextures(static_cast<GLsizei>(m_PageTextures.size()), m_PageTextures.data());
    m_PageTextures.clear();
    m_PageGeneration = m_Fonts->Generation();
  }
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  const int size = FontLibrary::kPageSize;
  for (int i = 0; i < m_Fonts->PageCount(); ++i) {
    AtlasPage& page = m_Fonts->Page(i);
    if (i >= static_cast<int>(m_PageTextures.size())) {
      unsigned tex = 0;
      glGenTextures(1, &tex);
      glBindTexture(GL_TEXTURE_2D, tex);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, size, size, 0, GL_RED, GL_UNSIGNED_BYTE, page.pixels.data());
      // Glyphs sit texel for pixel on whole pixels, where linear filtering reads exactly what
      // nearest would; it only blends for world text that is scaled or projected.
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      m_PageTextures.push_back(tex);
      // The whole page has just been sent, so no rows are pending.
      page.dirtyBegin = page.dirtyEnd = 0;
      continue;
    }
    // Sends only the changed rows, at full width: dirtyBegin 64 and dirtyEnd 96 send 32 rows
    // starting 64 * size bytes into the page.
    if (page.dirtyEnd > page.dirtyBegin) {
      glBindTexture(GL_TEXTURE_2D, m_PageTextures[static_cast<size_t>(i)]);
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, page.dirtyBegin, size, page.dirtyEnd - page.dirtyBegin, GL_RED, GL_UNSIGNED_BYTE,
                      page.pixels.data() + static_cast<size_t>(page.dirtyBegin) * size);
      page.dirtyBegin = page.dirtyEnd = 0;
    }
  }
}

// Leaves depth testing, depth writes and culling off and blending on, so a pass that runs
// afterwards must set the state it needs.
void Canvas2D::End() {
  m_LastDrawCalls = 0;
  if (m_Vertices.empty() || !m_Programs[0].Valid()) return;
  // Runs after all text is queued, so the textures hold what the batches refer to before anything
  // is drawn.
  UploadPages();
  glViewport(0, 0, m_Size.x, m_Size.y);
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // A window with an alpha channel keeps it as coverage (the page behind a browser canvas shows
  // through where nothing opaque was drawn). Without one only the colour blend matters, and the
  // plain blend gives the same colour: software GL blends a separate alpha function at about a
  // third more cost per pixel, which a full-screen dimming layer pays on every pixel.
  if (m_TargetHasAlpha)
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  else
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // Uniform values belong to each program, so all seven need them.
  for (const ShaderProgram& p : m_Programs) {
    glUseProgram(p.Id());
    glUniform2f(p.Uniform("uScreen"), static_cast<float>(m_Size.x), static_cast<float>(m_Size.y));
    glUniform1i(p.Uniform("uAtlas"), 0);
    glUniform4fv(p.Uniform("uDim"), 1, &m_Dim[0]);
  }
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(m_Vao);
  glBindBuffer(GL_ARRAY_BUFFER, m_Vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_Vertices.size() * sizeof(Vertex)), m_Vertices.data(), GL_STREAM_DRAW);
  for (size_t i = 0; i < m_Batches.size(); ++i) {
    const Batch& b = m_Batches[i];
    // A batch stores only its start; it ends where the next one begins, or at the last vertex.
    const size_t end = i + 1 < m_Batches.size() ? m_Batches[i + 1].first : m_Vertices.size();
    if (end <= b.first) continue;
    glUseProgram(m_Programs[static_cast<int>(b.kind)].Id());
    const bool page = b.page >= 0 && b.page < static_cast<int>(m_PageTextures.size());
    glBindTexture(GL_TEXTURE_2D, page ? m_PageTextures[static_cast<size_t>(b.page)] : m_WhiteTexture);
    // 0 unbinds the sampler, and the texture's own linear filter applies again.
    glBindSampler(0, b.nearest ? m_NearestSampler : 0);
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(b.first), static_cast<GLsizei>(end - b.first));
    ++m_LastDrawCalls;
  }
  // A sampler left on unit 0 would override the filtering of whatever texture is bound there next.
  glBindSampler(0, 0);
  glBindVertexArray(0);
  // A second End without new drawing calls therefore draws nothing.
  m_Vertices.clear();
  m_Batches.clear();
  gl::CheckError("Canvas2D::End");
}

}  // namespace engine
