#pragma once
// The engine's registration list: every component type of the engine under the name templates
// use ("MeshRenderer", "BoxCollider", ...). Called once per registry, before any template loads.
namespace engine {

class TypeRegistry;

// False when a type was refused (a name taken twice; already logged).
bool RegisterEngineTypes(TypeRegistry& types);

}  // namespace engine
