#pragma once
// The game's registration list: every component type of the game under the name its scenes and
// templates use. RegisterAllTypes is the one call a program makes at start-up: the engine's
// list, then the game's.
namespace engine {
class TypeRegistry;
}

// False when a type was refused (a name taken twice; already logged).
bool RegisterGameTypes(engine::TypeRegistry& types);
bool RegisterAllTypes(engine::TypeRegistry& types);
