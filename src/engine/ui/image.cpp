/*
 * Draws one filled shape as a single draw item. OnPopulateMesh() keeps the element's full
 * rectangle in the item and puts the filled part, from FillRect(), in its clip, so a partial fill
 * cuts the shape instead of squeezing it. An empty clip or a fully transparent colour adds no
 * item.
 */
#include "engine/ui/image.h"

#include <algorithm>
#include <cmath>

#include "engine/serial/type_registry.h"

namespace engine {

UiRect Image::FillRect(const UiRect& rect, float amount, ImageFillDirection direction) {
  // A NaN or infinite amount counts as 0.
  const float f = std::isfinite(amount) ? std::clamp(amount, 0.0f, 1.0f) : 0.0f;
  const UiRect r = rect.Normalized();
  switch (direction) {
    case ImageFillDirection::LeftToRight: return {r.x, r.y, r.width * f, r.height};
    // For x = 10, width = 200 and f = 0.25 this gives x = 160 and width = 50: the right edge stays
    // at 210.
    case ImageFillDirection::RightToLeft: return {r.x + r.width * (1.0f - f), r.y, r.width * f, r.height};
    // y grows upward here, so the bottom edge is at r.y.
    case ImageFillDirection::BottomToTop: return {r.x, r.y, r.width, r.height * f};
    case ImageFillDirection::TopToBottom: return {r.x, r.y + r.height * (1.0f - f), r.width, r.height * f};
  }
  return r;
}

void Image::OnPopulateMesh(const UiDrawContext& ctx, UiDrawList& mesh) const {
  UiDrawItem item;
  item.kind = UiDrawKind::Image;
  item.rect = ctx.screenRect;
  item.fill = std::isfinite(FillAmount) ? std::clamp(FillAmount, 0.0f, 1.0f) : 0.0f;
  item.fillDirection = FillDirection;
  item.clip = FillRect(ctx.screenRect, item.fill, FillDirection);
  item.color = FinalColor();
  // Nothing to see (the element may still take taps: hit-testing does not use the mesh).
  if (item.clip.width <= 0.0f || item.clip.height <= 0.0f || item.color.a <= 0.0f) return;
  item.opacity = Opacity;
  item.depth = ctx.depth;
  item.shape = Sprite.empty() ? "rect" : Sprite;
  // The smaller axis scale is used so that uneven scaling does not oversize the corners, and abs
  // keeps a mirrored element's radius positive: 20 units at scale (2, -1.5) give 30 pixels.
  item.cornerRadius = CornerRadius * std::min(std::abs(ctx.frame.scale.x), std::abs(ctx.frame.scale.y));
  mesh.push_back(std::move(item));
}

PP_COMPONENT_TYPE(Image) {
  t.Base<Graphic>();
  t.Field("Sprite", &Image::Sprite);
  t.Field("CornerRadius", &Image::CornerRadius);
  t.Field("FillAmount", &Image::FillAmount);
  t.Field("FillDirection", &Image::FillDirection);
  t.Check([](const Image& i) -> std::string {
    if (!(i.FillAmount >= 0.0f && i.FillAmount <= 1.0f)) return "FillAmount: expected a value from 0 to 1";
    const int d = static_cast<int>(i.FillDirection);
    if (d < 0 || d > 3) return "FillDirection: expected 0 to 3, found " + std::to_string(d);
    if (!(i.CornerRadius >= 0.0f) || !std::isfinite(i.CornerRadius)) return "CornerRadius: expected a size >= 0";
    return "";
  });
}

}  // namespace engine
