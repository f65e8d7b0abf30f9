/*
 * Writes the passed level's number into a label and restarts the button's pulse; the text is
 * formatted into the label's own string, so room reserved beforehand is reused.
 */
#include "ui/level_passed_panel.h"

#include "engine/core/composite_format.h"
#include "engine/serial/type_registry.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "shared/registry.h"
#include "ui/pulse_button.h"

void LevelPassedPanel::ReserveText() {
  if (engine::Label* text = LevelCompletedText.Get()) text->Text.reserve(kTextRoom);
}

void LevelPassedPanel::UpdatePanel() {
  // An unset label skips only the text; the button still gets its pulse.
  if (engine::Label* text = LevelCompletedText.Get())
    engine::CompositeFormatTo(text->Text, "LEVEL {0} COMPLETED", Registry::CurrentLevelNo());
  AnimateTapToNextLevel();
}

void LevelPassedPanel::AnimateTapToNextLevel() {
  if (engine::RectTransform* b = TapToNextLevelButton.Get()) PulseButton(*b);
}

PP_COMPONENT_TYPE(LevelPassedPanel) {
  t.Field("LevelCompletedText", &LevelPassedPanel::LevelCompletedText);
  t.Field("TapToNextLevelButton", &LevelPassedPanel::TapToNextLevelButton);
}
