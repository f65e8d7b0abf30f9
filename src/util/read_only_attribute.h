#pragma once
// Marks a serialized field as display-only in the level editor's inspector (LevelInfo::LevelCount
// carries it, see LevelInfo::Fields()). It is the engine's field metadata with the read-only
// marker set, so it goes wherever field metadata does (TypeBuilder::Field for components); it
// changes nothing while the game runs.
#include "engine/serial/field_meta.h"

namespace Varnox {

struct ReadOnlyAttribute : engine::FieldMeta {
  constexpr ReadOnlyAttribute() : engine::FieldMeta{.readOnly = true} {}
};

}  // namespace Varnox
