#pragma once
// Tween shortcuts for transforms and renderer colours on their World's tween engine. Each
// tween's target is the transform (or renderer) it moves, so destroying the object kills it and
// TweenEngine::Kill / IsTweening find it by that pointer.
#include <glm/glm.hpp>

#include "engine/tween/tween.h"

namespace engine {

class Transform;
class MeshRenderer;

Tween DOMoveY(Transform& t, float worldY, float duration);
Tween DOLocalMove(Transform& t, const glm::vec3& local, float duration);
Tween DOLocalMoveZ(Transform& t, float localZ, float duration);
Tween DOScale(Transform& t, const glm::vec3& scale, float duration);
// Colour alpha of a renderer's material.
Tween DOFade(MeshRenderer& r, float alpha, float duration);

}  // namespace engine
