#pragma once
// Authoring data for the level editor: colours and the level set shown there. Nothing in the
// running game reads it.
#include <string>
#include <vector>

#include <glm/vec4.hpp>

struct GameplayStyles {
  glm::vec4 PlayerColor{1.0f};
  std::vector<glm::vec4> LevelColors;
  std::string LevelSetForEditor;
  int LevelCountForEditor = 10;
};
