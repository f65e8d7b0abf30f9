/*
 * Starts the restart button's pulse if the reference is set, and registers that reference as a
 * named field.
 */
#include "ui/gameover_panel.h"

#include "engine/serial/type_registry.h"
#include "engine/ui/rect_transform.h"
#include "ui/pulse_button.h"

void GameoverPanel::AnimateTapToRestart() {
  if (engine::RectTransform* b = TapToRestartButton.Get()) PulseButton(*b);
}

PP_COMPONENT_TYPE(GameoverPanel) { t.Field("TapToRestartButton", &GameoverPanel::TapToRestartButton); }
