#pragma once
// Marks a serialized field as display-only in the level editor's inspector (LevelInfo::LevelCount
// carries it). It is pure metadata: the serialization registry reads it when a field is
// registered, and it changes nothing while the game runs.
namespace Varnox {

struct ReadOnlyAttribute {};

}  // namespace Varnox
