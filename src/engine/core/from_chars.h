#pragma once
// Numbers read from text that must be nothing but the number (command-line values, rich-text
// sizes): std::from_chars over the whole text, for integers and floating point alike.
//
// libc++ before 17 (the browser build's) has no floating-point from_chars. There the float and
// double cases go through FloatFromText, which accepts and refuses what from_chars does: no
// leading space or '+', no hexadecimal, the whole text consumed, values beyond the type's range
// refused; decimal point '.' whatever the locale.
#include <charconv>
#include <string_view>
#include <system_error>
#include <type_traits>

namespace engine {

// The strtod-based reading behind FromCharsWhole where from_chars has no floating point.
[[nodiscard]] bool FloatFromText(std::string_view text, float& out);
[[nodiscard]] bool FloatFromText(std::string_view text, double& out);

template <class T>
[[nodiscard]] bool FromCharsWhole(std::string_view text, T& out) {
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 170000
  if constexpr (std::is_floating_point_v<T>) {
    return FloatFromText(text, out);
  } else
#endif
  {
    const char* end = text.data() + text.size();
    const auto [p, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && p == end;
  }
}

}  // namespace engine
