// Built as engine code, this must not compile: the engine's include root holds the engine
// alone, so a game header is not found.
#include "engine/scene/world.h"
#include "game/game_manager.h"
