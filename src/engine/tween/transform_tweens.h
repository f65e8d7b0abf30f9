#pragma once
// Tween shortcuts for transforms and renderer colours on the current World's tween engine.
// Each tween's target is the transform (or renderer) it moves, so destroying the object kills
// it and KillTweens/IsTweening find it.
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
// Kills every tween whose target is `target` (a transform, renderer or any tagged pointer).
int KillTweens(const void* target, bool complete = false);
[[nodiscard]] bool IsTweening(const void* target);

}  // namespace engine
