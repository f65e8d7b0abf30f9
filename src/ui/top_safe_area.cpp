/*
 * Lowers an element's anchored y by an inset chosen from the screen's shape. OnCreate records the
 * authored y, and Apply works from that stored value on activation and on each update, so repeated
 * calls do not add up: -40 with an inset of 60 stays at -100.
 */
#include "ui/top_safe_area.h"

#include <string>

#include "engine/serial/type_registry.h"
#include "engine/ui/rect_transform.h"
#include "ui/gui_manager.h"

float TopSafeArea::Inset() const {
  // Tested first because such a screen also counts as tall and would otherwise get TallInset.
  if (GuiManager::isPhoneX()) return NotchInset;
  if (GuiManager::isTallScreen()) return TallInset;
  return 0.0f;
}

void TopSafeArea::OnCreate() {
  if (const auto* rect = Object().GetComponent<engine::RectTransform>()) m_AuthoredY = rect->AnchoredPosition.y;
}

// On activation too, so a panel shown in the middle of a frame is drawn in place at once.
void TopSafeArea::OnEnable() { Apply(); }
void TopSafeArea::OnUpdate() { Apply(); }

void TopSafeArea::Apply() {
  if (auto* rect = Object().GetComponent<engine::RectTransform>()) rect->AnchoredPosition.y = m_AuthoredY - Inset();
}

PP_COMPONENT_TYPE(TopSafeArea) {
  t.Field("TallInset", &TopSafeArea::TallInset);
  t.Field("NotchInset", &TopSafeArea::NotchInset);
  t.Check([](const TopSafeArea& a) -> std::string {
    if (!(a.TallInset >= 0.0f && a.TallInset <= 400.0f) || !(a.NotchInset >= 0.0f && a.NotchInset <= 400.0f))
      return "TallInset, NotchInset: expected canvas units from 0 to 400";
    return "";
  });
}
