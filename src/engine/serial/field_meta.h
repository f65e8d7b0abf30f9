#pragma once
// What tools show about a serialized field (an inspector's read-only marker, an editor range).
// Pure metadata: nothing in the running game reads it.
namespace engine {

struct FieldMeta {
  bool readOnly = false;   // shown but not editable in tools
  bool hasRange = false;   // a min/max range for tools
  float min = 0.0f;
  float max = 0.0f;
  bool rangeIsInt = false;
};

}  // namespace engine
