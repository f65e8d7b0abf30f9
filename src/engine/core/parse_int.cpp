/*
 * Trims blanks and reads one signed decimal 32-bit integer, returning nothing on failure.
 */
#include "engine/core/parse_int.h"

#include <charconv>
#include <system_error>

namespace engine {

std::optional<int32_t> ParseInt32(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\n\v\f\r";
  const size_t begin = text.find_first_not_of(kBlanks);
  if (begin == std::string_view::npos) return std::nullopt;
  text = text.substr(begin, text.find_last_not_of(kBlanks) - begin + 1);
  // from_chars takes "-" but not "+"; after a "+" only digits may follow.
  if (text.front() == '+') {
    text.remove_prefix(1);
    // Without this test "+-5" would pass, since from_chars accepts the remaining "-5".
    if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
  }
  int32_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Refuses leftovers such as "12a" and values out of range, such as 2147483648.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace engine
