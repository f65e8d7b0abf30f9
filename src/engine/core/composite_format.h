#pragma once
// Numbered-placeholder formats as the game's texts and template paths are written:
//   "{0}"        the argument as is (integers in decimal, floats in their shortest exact form)
//   "{0:D2}"     an integer with at least two digits, zero-padded ("-05"); any count 0-99
//   "{1:000}"    a number with at least three integer digits, zero-padded; a float is rounded
//   "{0:0.0000}" a number with exactly four decimals
//   "{{" / "}}"  a literal brace
// Numbers always use '.' as the decimal separator. Rounding is half away from zero on the exact
// value of the argument, and a result that rounds to zero never carries a minus sign ("0.0000").
// Text arguments ignore a numeric format. Alignment (",5") and other formats are not supported.
//
// A bad placeholder (unclosed brace, lone '}', bad or out-of-range index, unknown format, "D" on
// a float) never throws: its text is copied to the result as it stands and the call logs one
// error line that names the format and the first problem.
#include <array>
#include <concepts>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

// One argument of a composite format: an integer of any width, a float, a double or a text.
class FormatArg {
 public:
  struct Integer {
    bool Negative;
    uint64_t Magnitude;
  };

  template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>)
  FormatArg(T value)  // NOLINT: implicit on purpose, so argument lists read naturally
      : m_Value(Integer{value < 0, value < 0 ? uint64_t{0} - static_cast<uint64_t>(value) : static_cast<uint64_t>(value)}) {}
  FormatArg(float value) : m_Value(value) {}
  FormatArg(double value) : m_Value(value) {}
  FormatArg(std::string_view text) : m_Value(std::string(text)) {}
  FormatArg(const char* text) : m_Value(std::string(text ? text : "")) {}
  FormatArg(bool) = delete;
  FormatArg(char) = delete;

  using Value = std::variant<Integer, float, double, std::string>;
  [[nodiscard]] const Value& Get() const { return m_Value; }

 private:
  Value m_Value;
};

[[nodiscard]] std::string CompositeFormatArgs(std::string_view format, std::span<const FormatArg> args);

template <typename... A>
[[nodiscard]] std::string CompositeFormat(std::string_view format, const A&... args) {
  const std::array<FormatArg, sizeof...(A)> list{FormatArg(args)...};
  return CompositeFormatArgs(format, list);
}

// The same text written over `out`, in the room it already has (a label's text updated in
// place takes no memory while the result fits). `format` must not point into `out`; the
// arguments may (they are copied first).
void CompositeFormatArgsTo(std::string& out, std::string_view format, std::span<const FormatArg> args);

template <typename... A>
void CompositeFormatTo(std::string& out, std::string_view format, const A&... args) {
  const std::array<FormatArg, sizeof...(A)> list{FormatArg(args)...};
  CompositeFormatArgsTo(out, format, list);
}

}  // namespace engine
