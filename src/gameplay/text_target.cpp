/*
 * Writes a string to the first world text and the first label under an object; null is ignored.
 */
#include "gameplay/text_target.h"

#include "engine/graphics/text_mesh.h"
#include "engine/scene/game_object.h"
#include "engine/ui/label.h"

void SetObjectText(engine::GameObject* obj, const std::string& text) {
  if (!obj) return;
  if (auto* t = obj->GetComponentInChildren<engine::TextMesh>(true)) t->Text = text;
  if (auto* l = obj->GetComponentInChildren<engine::Label>(true)) l->Text = text;
}
