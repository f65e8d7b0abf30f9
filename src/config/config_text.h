#pragma once
// Text helpers shared by the configuration readers: white-space removal and UTF-8 aware
// first/last character handling (the integer parse is engine::ParseInt32). Texts are UTF-8; bytes that are not valid UTF-8 are
// treated as single characters and never as white space.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Varnox {

// The Unicode white-space class: tab, line feed, vertical tab, form feed, carriage return, space,
// next line (U+0085), no-break space, the other space separators (U+1680, U+2000-U+200A, U+202F,
// U+205F, U+3000), and the line and paragraph separators (U+2028, U+2029).
[[nodiscard]] bool IsUnicodeWhitespace(char32_t codePoint);

// `input` without any character of the Unicode white-space class.
[[nodiscard]] std::string RemoveWhitespace(std::string_view input);

// Splits at every `separator`, keeping empty pieces ("1,,2" gives "1", "", "2"; "" gives "").
[[nodiscard]] std::vector<std::string_view> SplitKeepEmpty(std::string_view text, char separator);

// The number of characters (code points) of `text`.
[[nodiscard]] size_t CharacterCount(std::string_view text);

// `text` without its last character (a whole UTF-8 sequence when it ends in one).
[[nodiscard]] std::string_view WithoutLastCharacter(std::string_view text);

}  // namespace Varnox
