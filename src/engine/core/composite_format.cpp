/*
 * Expands numbered placeholders into text and reports bad ones in the log instead of throwing. The
 * two functions at the end set a Formatter over the caller's format, arguments and output string;
 * its Run loop calls Step, which consumes one piece of the format, appends to the output and says
 * where to resume. A placeholder's body is split into an index and a number format, then formatted
 * by the type the argument holds. Failures come back as an empty optional with a problem text, and
 * Step then copies the placeholder unchanged.
 */
#include "engine/core/composite_format.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/core/log.h"

namespace engine {
namespace {

// A parsed format after the colon.
struct NumberFormat {
  enum class Kind { General, Decimal, Fixed };
  // The defaults describe an empty format: FormatInteger applies minIntDigits whatever the kind,
  // so 1 leaves a plain integer unpadded.
  Kind kind = Kind::General;
  int minIntDigits = 1;  // Decimal: minimum digits; Fixed: minimum integer digits
  int decimals = 0;      // Fixed only
};

// "" | "D" digits{0,2} | "0"+ ("." "0"+)?
std::optional<NumberFormat> ParseNumberFormat(std::string_view text) {
  NumberFormat f;
  if (text.empty()) return f;
  if (text[0] == 'D' || text[0] == 'd') {
    const std::string_view count = text.substr(1);
    if (count.size() > 2 || count.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    f.kind = NumberFormat::Kind::Decimal;
    // At most two digits reach stoi, so it cannot overflow. "D" and "D0" both mean one digit.
    f.minIntDigits = count.empty() ? 1 : std::max(1, std::stoi(std::string(count)));
    return f;
  }
  const size_t dot = text.find('.');
  const std::string_view intZeros = text.substr(0, dot);
  const std::string_view decZeros = dot == std::string_view::npos ? std::string_view{} : text.substr(dot + 1);
  const bool zerosOnly = intZeros.find_first_not_of('0') == std::string_view::npos &&
                         decZeros.find_first_not_of('0') == std::string_view::npos;
  // Both sides of a dot need a zero, so ".0" and "0." are refused; a second dot lands in decZeros
  // and fails the zeros test. "000.00" gives 3 integer digits and 2 decimals.
  if (intZeros.empty() || !zerosOnly || (dot != std::string_view::npos && decZeros.empty())) return std::nullopt;
  f.kind = NumberFormat::Kind::Fixed;
  f.minIntDigits = static_cast<int>(intZeros.size());
  f.decimals = static_cast<int>(decZeros.size());
  return f;
}

// Works on unsigned digits and only lengthens them. Callers add the minus sign afterwards, so -5
// with D2 becomes "05" and then "-05".
void PadLeft(std::string& digits, int minDigits) {
  if (static_cast<int>(digits.size()) < minDigits) digits.insert(0, static_cast<size_t>(minDigits) - digits.size(), '0');
}

// Adds one unit in the last place of a string of decimal digits.
void IncrementDigits(std::string& digits) {
  for (size_t i = digits.size(); i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      return;
    }
    digits[i] = '0';
  }
  // Reached only when each digit was a 9 and has turned to 0: "99" is "00" here and becomes "100",
  // one character longer.
  digits.insert(0, 1, '1');
}

std::string NonFinite(double value) {
  // Tested first because NaN compares false with everything and would come out as "Infinity"
  // below.
  if (std::isnan(value)) return "NaN";
  return value < 0 ? "-Infinity" : "Infinity";
}

// Fixed decimals, rounded half away from zero. The extra digits asked of fmt make the digit
// after the cut exact enough to tell a true tie from a value just below it, for any double.
std::string FormatFixed(double value, int minIntDigits, int decimals) {
  if (!std::isfinite(value)) return NonFinite(value);
  const std::string wide = fmt::format("{:.{}f}", std::fabs(value), 2 * decimals + 20);
  const size_t dot = wide.find('.');
  std::string digits = wide.substr(0, dot) + wide.substr(dot + 1, static_cast<size_t>(decimals));
  // One digit decides, since rounding works on the magnitude: 0.125 to two decimals has '5' after
  // "012" and gives 0.13, while 1.005 is stored slightly below the tie, has '4' there and gives
  // 1.00.
  if (wide[dot + 1 + static_cast<size_t>(decimals)] >= '5') IncrementDigits(digits);
  // Split counted from the end, because a carry may have added an integer digit: 9.99 to one
  // decimal goes from "99" to "100", which splits into "10" and "0".
  std::string intPart = digits.substr(0, digits.size() - static_cast<size_t>(decimals));
  const std::string decPart = digits.substr(intPart.size());
  PadLeft(intPart, minIntDigits);
  // Judged on the rounded digits, not on value, so -0.004 to two decimals prints "0.00" without a
  // sign.
  const bool isZero = digits.find_first_not_of('0') == std::string::npos;
  std::string out;
  if (value < 0 && !isZero) out += '-';
  out += intPart;
  if (decimals > 0) {
    out += '.';
    out += decPart;
  }
  return out;
}

template <typename F>
std::string FormatGeneralFloat(F value) {
  if (!std::isfinite(value)) return NonFinite(static_cast<double>(value));
  if (value == 0) return "0";  // no "-0"
  std::string out = fmt::format("{}", value);
  for (char& c : out)
    if (c == 'e') c = 'E';
  return out;
}

std::string FormatInteger(const FormatArg::Integer& value, const NumberFormat& f) {
  std::string digits = std::to_string(value.Magnitude);
  PadLeft(digits, f.minIntDigits);
  std::string out;
  if (value.Negative && value.Magnitude != 0) out += '-';
  out += digits;
  // An integer has no fraction to round, so the decimals are plain zeros: 5 with "0.00" gives
  // "5.00".
  if (f.kind == NumberFormat::Kind::Fixed && f.decimals > 0) {
    out += '.';
    out.append(static_cast<size_t>(f.decimals), '0');
  }
  return out;
}

// Formats one argument; empty optional and a problem text when the format does not apply.
std::optional<std::string> FormatValue(const FormatArg& arg, const NumberFormat& f, std::string& problem) {
  const FormatArg::Value& v = arg.Get();
  // The format has already been parsed by FormatPlaceholder, so a text argument ignores a valid
  // format but an unknown one still fails.
  if (const auto* text = std::get_if<std::string>(&v)) return *text;
  if (const auto* integer = std::get_if<FormatArg::Integer>(&v)) return FormatInteger(*integer, f);
  // Only float and double are left here. Widening a float is exact, so FormatFixed rounds the
  // value the float really holds.
  const double number = std::holds_alternative<float>(v) ? std::get<float>(v) : std::get<double>(v);
  switch (f.kind) {
    case NumberFormat::Kind::General:
      // A float must stay a float here: the shortest form of 0.1f is "0.1", but widened to double
      // it would print as 0.10000000149011612.
      return std::holds_alternative<float>(v) ? FormatGeneralFloat(std::get<float>(v)) : FormatGeneralFloat(number);
    case NumberFormat::Kind::Fixed: return FormatFixed(number, f.minIntDigits, f.decimals);
    case NumberFormat::Kind::Decimal: break;
  }
  problem = "the D format needs an integer argument";
  return std::nullopt;
}

// body: the text between the braces.
std::optional<std::string> FormatPlaceholder(std::string_view body, std::span<const FormatArg> args, std::string& problem) {
  const size_t colon = body.find(':');
  const std::string_view indexText = body.substr(0, colon);
  if (indexText.empty() || indexText.find_first_not_of("0123456789") != std::string_view::npos) {
    // In "{0,5}" the comma falls inside the index text, which is how alignment is recognised. An
    // empty index, as in "{}", gets the other message.
    problem = indexText.find(',') != std::string_view::npos ? "alignment is not supported" : "the index is not a number";
    return std::nullopt;
  }
  size_t index = 0;
  for (char c : indexText) {
    index = index * 10 + static_cast<size_t>(c - '0');
    if (index > args.size()) break;  // out of range already; stops overflow on long digit runs
  }
  if (index >= args.size()) {
    problem = fmt::format("the index is out of range ({} argument{})", args.size(), args.size() == 1 ? "" : "s");
    return std::nullopt;
  }
  // "{0}" and "{0:}" both give an empty format text and so the general form.
  const std::string_view formatText = colon == std::string_view::npos ? std::string_view{} : body.substr(colon + 1);
  const std::optional<NumberFormat> f = ParseNumberFormat(formatText);
  if (!f) {
    problem = fmt::format("unknown format \"{}\"", formatText);
    return std::nullopt;
  }
  return FormatValue(args[index], *f, problem);
}

// Walks a format once, copying text and replacing placeholders; remembers the first problem.
class Formatter {
 public:
  // No reservation: short results ("LEVEL 12", a coin count) fit the string's own buffer, so
  // the HUD's texts update without allocating.
  // Appends to `out`, which must outlive the formatter.
  Formatter(std::string_view format, std::span<const FormatArg> args, std::string& out)
      : m_Format(format), m_Args(args), m_Out(out) {}

  void Run() {
    size_t i = 0;
    while (i < m_Format.size()) i = Step(i);
    if (m_ProblemCount > 0) {
      Log::Errorf("Composite format \"{}\": {}{}", m_Format, m_FirstProblem,
                  m_ProblemCount > 1 ? fmt::format(" (and {} more problems)", m_ProblemCount - 1) : "");
    }
  }

 private:
  // Handles the text at i; returns where the next step starts.
  size_t Step(size_t i) {
    const char c = m_Format[i];
    // Pairs are tested before anything else, so "{{0}}" gives the literal text "{0}" and "{{{0}}}"
    // gives the first argument between braces.
    const bool doubled = i + 1 < m_Format.size() && m_Format[i + 1] == c;
    if ((c == '{' || c == '}') && doubled) {
      m_Out += c;
      return i + 2;
    }
    if (c == '}') {
      Fail("}", i, "a lone '}'");
      m_Out += c;
      return i + 1;
    }
    if (c != '{') {
      m_Out += c;
      return i + 1;
    }
    // Looks for either brace, so a second '{' ends an unclosed one. In "{a{0}" the piece "{a" is
    // reported and copied, and the walk resumes at "{0}", which is still replaced.
    const size_t next = m_Format.find_first_of("{}", i + 1);
    if (next == std::string_view::npos || m_Format[next] == '{') {
      const size_t end = next == std::string_view::npos ? m_Format.size() : next;
      Fail(m_Format.substr(i, end - i), i, "the '{' is not closed");
      m_Out += m_Format.substr(i, end - i);
      return end;
    }
    const std::string_view placeholder = m_Format.substr(i, next - i + 1);
    std::string problem;
    if (std::optional<std::string> text = FormatPlaceholder(placeholder.substr(1, placeholder.size() - 2), m_Args, problem)) {
      m_Out += *text;
    } else {
      Fail(placeholder, i, problem);
      m_Out += placeholder;
    }
    return next + 1;
  }

  void Fail(std::string_view text, size_t offset, std::string_view what) {
    // Counts every problem but builds a message for the first only; Run adds the number of the
    // others.
    if (m_ProblemCount++ == 0) m_FirstProblem = fmt::format("\"{}\" at offset {}: {}", text, offset, what);
  }

  // The format and arguments are views and m_Out is a reference, so the formatter must not outlive
  // the caller's objects. Both callers use it as a temporary.
  std::string_view m_Format;
  std::span<const FormatArg> m_Args;
  std::string& m_Out;
  std::string m_FirstProblem;
  int m_ProblemCount = 0;
};

}  // namespace

std::string CompositeFormatArgs(std::string_view format, std::span<const FormatArg> args) {
  std::string out;
  Formatter(format, args, out).Run();
  return out;
}

void CompositeFormatArgsTo(std::string& out, std::string_view format, std::span<const FormatArg> args) {
  // Formatter only appends, so the old text has to go first.
  out.clear();
  Formatter(format, args, out).Run();
}

}  // namespace engine
