// Material assets: Material::Parse on raw bytes. A refused file must name itself and the place; an
// accepted one must stay within the renderer's slots and give finite numbers.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/serial/material.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using fuzz::Check;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  const auto m = engine::Material::Parse(text, "fuzz.json", error);
  if (!m) {
    Check(error.rfind("fuzz.json: ", 0) == 0, "a refusal does not name the file");
    return 0;
  }
  Check(m->floats.size() <= engine::Material::kMaxFloats && m->colors.size() <= engine::Material::kMaxColors,
        "a material has more parameters than the renderer has slots");
  for (const auto& f : m->floats)
    Check(std::isfinite(f.defaultValue) && std::isfinite(f.scale) && std::isfinite(f.offset), "a float parameter is not finite");
  for (const auto& c : m->colors)
    Check(std::isfinite(c.defaultValue.x + c.defaultValue.y + c.defaultValue.z + c.defaultValue.w), "a colour is not finite");
  return 0;
}
