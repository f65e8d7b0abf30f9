/*
 * Draws small named icons from canvas primitives, so they scale to any rectangle without a
 * texture. DrawVectorIcon finds the name in a static table, builds a Pen that maps icon units to
 * pixels, and hands it to that icon's function. The functions keep no state; within each, later
 * shapes cover earlier ones, so the order of calls is part of the picture.
 */
#include "engine/render/internal/vector_icons.h"

#include <cmath>
#include <functional>
#include <utility>

#include <glm/gtc/constants.hpp>

#include "engine/render/canvas_2d.h"

namespace engine {
namespace {

// Icon space: [-aspect, aspect] x [-1, 1] (a square for most icons) mapped onto the largest box
// of that shape centred in the rectangle.
struct Pen {
  Canvas2D& c;
  glm::vec2 centre;
  float half;  // pixels per icon unit
  glm::vec4 color;

  // Maps a position, while L scales a length without moving it. With centre (100, 50) and half 20,
  // P(0.5, -1) is (110, 30) and L(0.5) is 10.
  [[nodiscard]] glm::vec2 P(float x, float y) const { return centre + glm::vec2(x, y) * half; }
  [[nodiscard]] float L(float v) const { return v * half; }
  void Line(float x0, float y0, float x1, float y1, float t, const glm::vec4& col) const { c.DrawLine(P(x0, y0), P(x1, y1), L(t), col); }
  void Line(float x0, float y0, float x1, float y1, float t) const { Line(x0, y0, x1, y1, t, color); }
  void Poly(std::initializer_list<glm::vec2> pts, const glm::vec4& col) const {
    std::vector<glm::vec2> out;
    for (const glm::vec2& p : pts) out.push_back(P(p.x, p.y));
    c.DrawConvexPolygon(out, col);
  }
  void Poly(std::initializer_list<glm::vec2> pts) const { Poly(pts, color); }
};

// Multiplies per channel: white keeps the icon's own colours, and a lower alpha fades them.
glm::vec4 Tint(const glm::vec4& base, const glm::vec4& color) { return base * color; }

void Gear(const Pen& p) {
  for (int i = 0; i < 8; ++i) {
    const float a = glm::two_pi<float>() * static_cast<float>(i) / 8.0f;
    // Eight teeth 45 degrees apart, each turned by its own angle so it points outwards: i = 2 sits
    // at (0, 0.74), rotated a quarter turn. The ring drawn afterwards joins them.
    p.c.DrawRotatedRect(p.P(std::cos(a) * 0.74f, std::sin(a) * 0.74f), glm::vec2(p.L(0.2f), p.L(0.16f)), a, p.color, p.L(0.05f));
  }
  p.c.DrawRing(p.centre, p.L(0.7f), p.L(0.38f), p.color);
}

void SpeakerBody(const Pen& p) {
  p.c.DrawRect(UiRect::FromMinMax(p.P(-0.85f, -0.3f), p.P(-0.4f, 0.3f)), p.color, p.L(0.06f));
  // The cone starts at x = -0.5, inside the box that ends at -0.4; the overlap avoids a gap
  // between the two.
  p.Poly({{-0.5f, -0.3f}, {0.02f, -0.72f}, {0.02f, 0.72f}, {-0.5f, 0.3f}});
}

void Speaker(const Pen& p) {
  SpeakerBody(p);
  const float a = glm::radians(48.0f);
  // Both waves share the icon's centre and span -48 to 48 degrees, so they open to the right, away
  // from the cone.
  p.c.DrawArc(p.P(0.0f, 0.0f), p.L(0.42f), -a, a, p.L(0.13f), p.color);
  p.c.DrawArc(p.P(0.0f, 0.0f), p.L(0.74f), -a, a, p.L(0.13f), p.color);
}

void SpeakerOff(const Pen& p) {
  SpeakerBody(p);
  p.Line(0.3f, -0.32f, 0.86f, 0.32f, 0.14f);
  p.Line(0.3f, 0.32f, 0.86f, -0.32f, 0.14f);
}

void Vibration(const Pen& p) {
  p.c.DrawRectOutline(UiRect::FromMinMax(p.P(-0.34f, -0.68f), p.P(0.34f, 0.68f)), p.color, p.L(0.13f), p.L(0.14f));
  p.Line(-0.1f, -0.48f, 0.1f, -0.48f, 0.1f);
  // Mirrors the two bars on either side of the phone by flipping the sign of x.
  for (float side : {-1.0f, 1.0f}) {
    p.Line(side * 0.58f, -0.28f, side * 0.58f, 0.28f, 0.12f);
    p.Line(side * 0.8f, -0.16f, side * 0.8f, 0.16f, 0.12f);
  }
}

void VibrationOff(const Pen& p) {
  Vibration(p);
  p.Line(-0.82f, -0.82f, 0.82f, 0.82f, 0.14f);
}

void Hand(const Pen& p) {
  // The palm and the strokes below overlap in one colour, so they read as a single silhouette.
  p.c.DrawRect(UiRect::FromMinMax(p.P(-0.42f, -0.86f), p.P(0.46f, 0.08f)), p.color, p.L(0.26f));
  p.Line(-0.22f, -0.2f, -0.22f, 0.78f, 0.27f);             // index finger, pointing up
  p.Line(0.05f, -0.1f, 0.05f, 0.2f, 0.24f);                // folded fingers
  p.Line(0.3f, -0.12f, 0.3f, 0.12f, 0.22f);
  p.Line(-0.36f, -0.48f, -0.66f, -0.12f, 0.24f);           // thumb
}

void Coin(const Pen& p) {
  // Drawn from the largest disc inwards: the darker 0.96 disc survives only as a rim 0.12 wide
  // around the 0.84 one.
  p.c.DrawCircle(p.centre, p.L(0.96f), Tint({0.86f, 0.6f, 0.08f, 1.0f}, p.color));
  p.c.DrawCircle(p.centre, p.L(0.84f), Tint({1.0f, 0.8f, 0.2f, 1.0f}, p.color));
  p.c.DrawRing(p.centre, p.L(0.66f), p.L(0.08f), Tint({0.9f, 0.64f, 0.1f, 1.0f}, p.color));
  p.c.DrawText("$", p.centre, p.L(1.05f), Tint({0.78f, 0.5f, 0.04f, 1.0f}, p.color), TextAlignment::Center, true);
}

void Dollar(const Pen& p) {
  // Added to a pixel position, so the offset is scaled by L and not passed through P, which would
  // add the centre again. The shadow goes right and down, and is drawn first to lie under the
  // sign.
  const glm::vec2 shadow(p.L(0.06f), -p.L(0.06f));
  p.c.DrawText("$", p.centre + shadow, p.L(1.9f), Tint({0.05f, 0.3f, 0.08f, 0.6f}, p.color), TextAlignment::Center, true);
  p.c.DrawText("$", p.centre, p.L(1.9f), Tint({0.3f, 0.86f, 0.34f, 1.0f}, p.color), TextAlignment::Center, true);
}

void Close(const Pen& p) {
  p.Line(-0.62f, -0.62f, 0.62f, 0.62f, 0.22f);
  p.Line(-0.62f, 0.62f, 0.62f, -0.62f, 0.22f);
}

void Check(const Pen& p) {
  p.Line(-0.66f, 0.0f, -0.2f, -0.5f, 0.22f);
  // Starts exactly where the first stroke ends, at (-0.2, -0.5), to form the corner of the tick.
  p.Line(-0.2f, -0.5f, 0.7f, 0.56f, 0.22f);
}

void Play(const Pen& p) { p.Poly({{-0.5f, -0.72f}, {0.78f, 0.0f}, {-0.5f, 0.72f}}); }

void Restart(const Pen& p) {
  // Sweeps 300 degrees, from 100 to 400, which leaves a 60 degree opening between 40 and 100.
  p.c.DrawArc(p.centre, p.L(0.6f), glm::radians(100.0f), glm::radians(400.0f), p.L(0.18f), p.color);
  const float a = glm::radians(100.0f);
  // The arc's point at 100 degrees, about (-0.10, 0.59) in icon units; the arrowhead is built
  // around it, so the angle and the radius 0.6 must match the arc's.
  const glm::vec2 tip(std::cos(a) * 0.6f, std::sin(a) * 0.6f);
  p.Poly({{tip.x + 0.02f, tip.y + 0.32f}, {tip.x - 0.36f, tip.y}, {tip.x + 0.02f, tip.y - 0.32f}});
}

void Star(const Pen& p) {
  // Star-shaped around its centre, so one fan draws it without seams.
  std::vector<glm::vec2> corners;
  for (int i = 0; i < 10; ++i) {
    // Ten corners 36 degrees apart starting at the top, outer and inner radius in turn. The 0.05
    // lift puts the top at 1.0 and the feet near -0.72, closer to an even balance than without it.
    const float a = glm::half_pi<float>() + glm::pi<float>() * static_cast<float>(i) / 5.0f;
    const float r = i % 2 == 0 ? 0.95f : 0.4f;
    corners.push_back(p.P(std::cos(a) * r, std::sin(a) * r + 0.05f));
  }
  p.c.DrawConvexPolygon(corners, p.color);
}

void Warning(const Pen& p) {
  p.Poly({{-0.95f, -0.8f}, {0.95f, -0.8f}, {0.0f, 0.88f}});
  // A fixed dark colour that takes only the alpha from the caller, so the mark fades together with
  // the triangle.
  const glm::vec4 mark(0.1f, 0.08f, 0.05f, p.color.a);
  p.Line(0.0f, -0.1f, 0.0f, 0.38f, 0.17f, mark);
  p.c.DrawCircle(p.P(0.0f, -0.46f), p.L(0.1f), mark);
}

void ArrowRight(const Pen& p) {
  p.Line(-0.7f, 0.0f, 0.3f, 0.0f, 0.24f);
  // The head starts at x = 0.1 and covers the shaft's end at 0.3.
  p.Poly({{0.1f, -0.5f}, {0.82f, 0.0f}, {0.1f, 0.5f}});
}

// A switch filling a 2:1 box: a green track with the knob at the right end when on, a grey one
// with the knob at the left end when off. Its own colours, multiplied by the colour.
void Switch(const Pen& p, bool on) {
  const glm::vec4 track = on ? glm::vec4(0.22f, 0.78f, 0.36f, 1.0f) : glm::vec4(0.4f, 0.43f, 0.5f, 1.0f);
  // A corner radius of 1, half the track's height, makes the ends semicircles. The knob below is
  // centred on the same points, x = 1 or -1, and its radius of 0.78 leaves an even margin of 0.22.
  p.c.DrawRect(UiRect::FromMinMax(p.P(-2.0f, -1.0f), p.P(2.0f, 1.0f)), Tint(track, p.color), p.L(1.0f));
  p.c.DrawCircle(p.P(on ? 1.0f : -1.0f, 0.0f), p.L(0.78f), Tint({1.0f, 1.0f, 1.0f, 1.0f}, p.color));
}
void ToggleOn(const Pen& p) { Switch(p, true); }
void ToggleOff(const Pen& p) { Switch(p, false); }

void Shield(const Pen& p) {
  p.Poly({{-0.72f, 0.62f}, {0.0f, 0.92f}, {0.72f, 0.62f}, {0.62f, -0.2f}, {0.0f, -0.92f}, {-0.62f, -0.2f}});
  // The caller's colour at 30 percent brightness but full alpha, so the tick stays a darker shade
  // of the shield.
  const glm::vec4 mark(glm::vec3(p.color) * 0.3f, p.color.a);
  p.Line(-0.3f, 0.0f, -0.06f, -0.26f, 0.14f, mark);
  p.Line(-0.06f, -0.26f, 0.34f, 0.28f, 0.14f, mark);
}

using IconFn = void (*)(const Pen&);
// The aspect must agree with the x range the function draws in: 2.0 goes with x from -2 to 2.
// Entries that omit it get the square default.
struct Icon {
  std::string_view name;
  IconFn draw;
  float aspect = 1.0f;  // width / height of its box
};
// Built on first use and never changed; its order is also the order of VectorIconNames.
const std::vector<Icon>& Icons() {
  static const std::vector<Icon> icons = {
      {"gear", Gear},       {"speaker", Speaker}, {"speaker_off", SpeakerOff}, {"vibration", Vibration},
      {"vibration_off", VibrationOff}, {"hand", Hand}, {"coin", Coin},   {"dollar", Dollar},
      {"close", Close},     {"check", Check},     {"play", Play},            {"restart", Restart},
      {"star", Star},       {"warning", Warning}, {"arrow_right", ArrowRight}, {"shield", Shield},
      {"toggle_on", ToggleOn, 2.0f}, {"toggle_off", ToggleOff, 2.0f},
  };
  return icons;
}

}  // namespace

bool DrawVectorIcon(Canvas2D& canvas, std::string_view name, const UiRect& rect, const glm::vec4& color) {
  for (const Icon& icon : Icons())
    if (icon.name == name) {
      const UiRect r = rect.Normalized();
      // Takes the tighter of the two limits, then half of it, as icon space is 2 units high. A 100
      // x 40 rectangle gives min(50, 40) / 2 = 20 for a toggle, which fills 80 x 40.
      icon.draw(Pen{canvas, r.Center(), std::min(r.width / icon.aspect, r.height) * 0.5f, color});
      return true;
    }
  // An unknown name draws nothing; the caller learns of it only from this result.
  return false;
}

const std::vector<std::string_view>& VectorIconNames() {
  // Filled once from the same table, so each listed name can be drawn. The views point at string
  // literals and stay valid for the whole run.
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> v;
    for (const Icon& icon : Icons()) v.push_back(icon.name);
    return v;
  }();
  return names;
}

}  // namespace engine
