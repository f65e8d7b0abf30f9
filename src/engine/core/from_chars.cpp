#include "engine/core/from_chars.h"

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <string>

namespace engine {
namespace {

// from_chars' plain floating-point syntax: [-] then digits with an optional '.' and exponent, or
// "inf", "infinity", "nan", "nan(...)" (any case). strtod would also take spaces, '+' and "0x".
bool PlainSyntax(std::string_view t) {
  if (!t.empty() && t.front() == '-') t.remove_prefix(1);
  if (t.empty()) return false;
  const char c = t.front();
  if (c == 'i' || c == 'I' || c == 'n' || c == 'N') return true;
  if (t.size() > 1 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) return false;
  return (c >= '0' && c <= '9') || c == '.';
}

template <class T>
bool Read(std::string_view text, T& out) {
  if (!PlainSyntax(text)) return false;
  // The C library reads the locale's decimal point: put '.' in its place.
  std::string copy(text);
  if (const char* point = std::localeconv()->decimal_point; point && point[0] && point[0] != '.' && !point[1])
    for (char& ch : copy)
      if (ch == '.') ch = point[0];
  char* end = nullptr;
  errno = 0;
  const T v = std::is_same_v<T, float> ? static_cast<T>(std::strtof(copy.c_str(), &end)) : static_cast<T>(std::strtod(copy.c_str(), &end));
  if (end != copy.c_str() + copy.size()) return false;
  // Out of range, as from_chars has it: overflow (HUGE_VAL) and underflow to zero. Subnormal
  // values are read (strtod flags them too).
  if (errno == ERANGE && (std::isinf(v) || v == 0)) return false;
  out = v;
  return true;
}

}  // namespace

bool FloatFromText(std::string_view text, float& out) { return Read(text, out); }
bool FloatFromText(std::string_view text, double& out) { return Read(text, out); }

}  // namespace engine
