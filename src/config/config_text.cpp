/*
 * Works on UTF-8 text held as raw bytes. DecodeAt is the base for white-space removal, character
 * counting and last-character removal; when it reports 0, its callers treat the byte as a
 * character of its own, so malformed input still moves them forward. Splitting works on bytes
 * alone and returns views into the caller's text.
 */
#include "config/config_text.h"

#include <algorithm>

namespace Varnox {
namespace {

bool IsContinuation(unsigned char byte) { return (byte & 0xC0u) == 0x80u; }

// Decodes the UTF-8 sequence starting at `text[at]`. Returns its length, or 0 when the bytes there
// are not a valid, shortest-form sequence of a scalar value.
size_t DecodeAt(std::string_view text, size_t at, char32_t& codePoint) {
  const auto lead = static_cast<unsigned char>(text[at]);
  size_t length = 0;
  char32_t value = 0;
  if (lead < 0x80u) {
    codePoint = lead;
    return 1;
  } else if ((lead & 0xE0u) == 0xC0u) {
    length = 2, value = lead & 0x1Fu;
  } else if ((lead & 0xF0u) == 0xE0u) {
    length = 3, value = lead & 0x0Fu;
  } else if ((lead & 0xF8u) == 0xF0u) {
    length = 4, value = lead & 0x07u;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is refused before its bytes are read.
  if (text.size() - at < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(text[at + i]);
    if (!IsContinuation(byte)) return 0;
    // Each continuation byte adds six bits: E2 80 83 goes 0x2, 0x80, 0x2003.
    value = (value << 6) | (byte & 0x3Fu);
  }
  // Indexed by sequence length. C0 80 decodes to 0, below the 0x80 that two bytes must reach, so
  // it is refused as overlong.
  constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (value < kSmallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  codePoint = value;
  return length;
}

}  // namespace

bool IsUnicodeWhitespace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

std::string RemoveWhitespace(std::string_view input) {
  // Copies the runs between white-space characters in one go each.
  std::string out;
  out.reserve(input.size());
  size_t keptFrom = 0;
  for (size_t at = 0; at < input.size();) {
    const auto byte = static_cast<unsigned char>(input[at]);
    size_t length = 1;
    bool white = false;
    if (byte < 0x80u) {
      white = IsUnicodeWhitespace(byte);
    } else if (char32_t codePoint = 0; (length = DecodeAt(input, at, codePoint)) != 0) {
      white = IsUnicodeWhitespace(codePoint);
    } else {
      length = 1;  // not UTF-8: kept as it is
    }
    if (white) {
      // For "a b" the blank at 1 appends "a" and moves keptFrom to 2; the final append adds "b".
      out.append(input.substr(keptFrom, at - keptFrom));
      keptFrom = at + length;
    }
    at += length;
  }
  out.append(input.substr(keptFrom));
  return out;
}

// The pieces point into `text`, which must outlive them. There is one more piece than there are
// separators, hence the reserve.
std::vector<std::string_view> SplitKeepEmpty(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  pieces.reserve(static_cast<size_t>(std::count(text.begin(), text.end(), separator)) + 1);
  for (size_t start = 0;;) {
    const size_t at = text.find(separator, start);
    if (at == std::string_view::npos) {
      pieces.push_back(text.substr(start));
      return pieces;
    }
    pieces.push_back(text.substr(start, at - start));
    start = at + 1;
  }
}

size_t CharacterCount(std::string_view text) {
  size_t count = 0;
  for (size_t at = 0; at < text.size(); ++count) {
    char32_t codePoint = 0;
    const size_t length = DecodeAt(text, at, codePoint);
    at += length == 0 ? 1 : length;
  }
  return count;
}

std::string_view WithoutLastCharacter(std::string_view text) {
  if (text.empty()) return text;
  // Steps back over at most three continuation bytes, as the longest sequence has four.
  size_t start = text.size() - 1;
  while (start > 0 && text.size() - start < 4 && IsContinuation(static_cast<unsigned char>(text[start]))) --start;
  char32_t codePoint = 0;
  // The sequence must end exactly at the end of the text. In 'a' followed by a stray 80, the 'a'
  // decodes to length 1 where 2 is needed, so only the last byte is dropped.
  if (DecodeAt(text, start, codePoint) == text.size() - start) return text.substr(0, start);
  return text.substr(0, text.size() - 1);
}

}  // namespace Varnox
