#pragma once
// Sets the text shown by an object: a world-space text or a UI label on it or its children.
#include <string>

namespace engine {
class GameObject;
}

void SetObjectText(engine::GameObject* obj, const std::string& text);
