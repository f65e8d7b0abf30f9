// Built as game code, this must not compile: the first header is public, the second is an
// internal of the physics module, outside the include roots the game builds with.
#include "engine/physics/physics_world.h"
#include "engine/physics/internal/bullet_scene.h"
