#pragma once
// The pulse of the panels' big buttons.
namespace engine {
class RectTransform;
}

// Restarts a button's pulse: stop its tweens where they stand, scale 1, then 1 -> 1.2 over
// 0.9 s, forever, back and forth.
void PulseButton(engine::RectTransform& button);
