#pragma once
// Authoring data for the interface: the progress bar's colours. Nothing in the running game reads it.
#include <glm/vec4.hpp>

struct UIStyles {
  glm::vec4 UIProgressFillColor{1.0f};
  glm::vec4 UIProgressUnFillColor{1.0f, 1.0f, 1.0f, 0.3f};
};
