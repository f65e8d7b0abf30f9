#pragma once
// World-space text (TextMesh) drawn through a 2D canvas: each text is projected to the screen,
// laid out at the pixel size it covers there (so it is as sharp as UI text at any distance) and
// drawn far to near over the 3D scene.
namespace engine {

class Camera;
class Canvas2D;
class World;

// Returns the number of texts drawn.
int DrawWorldTexts(World& world, const Camera& camera, Canvas2D& canvas, int width, int height);

}  // namespace engine
