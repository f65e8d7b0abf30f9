#pragma once
// The integer parse of outside text (remote values, configuration texts).
#include <cstdint>
#include <optional>
#include <string_view>

namespace engine {

// Blanks (space, tab, line breaks, vertical tab, form feed) tolerated at both ends, an optional
// "+" or "-", decimal digits, and nothing else; the value must fit in 32 bits.
[[nodiscard]] std::optional<int32_t> ParseInt32(std::string_view text);

}  // namespace engine
