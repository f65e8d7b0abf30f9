/*
 * Turns label text with inline tags into a list of styled runs. ParseRichText scans the text once
 * and, at a '<', offers the content up to the next '>' to a Parser. The Parser keeps a stack of
 * styles: an opening tag pushes a changed copy of the top one, a closing tag cuts the stack back.
 * Characters outside accepted tags go out in the style on top, so an unknown or malformed tag
 * stays visible as literal text.
 */
#include "engine/ui/internal/rich_text.h"

#include <array>
#include <charconv>
#include <optional>
#include <string>

#include "engine/core/from_chars.h"

namespace engine {
namespace {

// Takes six digits, or eight with alpha, without the '#'. Alpha stays 1 when only six are given:
// "FF8000" reads as 255, 128, 0 and gives about (1, 0.502, 0, 1).
std::optional<glm::vec4> ParseHexColor(std::string_view hex) {
  if (hex.size() != 6 && hex.size() != 8) return std::nullopt;
  std::array<float, 4> c{1.0f, 1.0f, 1.0f, 1.0f};
  for (size_t i = 0; i < hex.size() / 2; ++i) {
    unsigned v = 0;
    const char* b = hex.data() + i * 2;
    auto [p, ec] = std::from_chars(b, b + 2, v, 16);
    // from_chars stops at the first character that is not a hex digit, so the end pointer has to
    // be checked too; otherwise "1G" would pass as 1.
    if (ec != std::errc() || p != b + 2) return std::nullopt;
    c[i] = static_cast<float>(v) / 255.0f;
  }
  return glm::vec4(c[0], c[1], c[2], c[3]);
}

std::optional<glm::vec4> ParseColor(std::string_view v) {
  // One surrounding pair of double quotes is dropped. The names below are matched exactly, so
  // "Red" is refused and its tag stays text.
  if (!v.empty() && v.front() == '"' && v.size() >= 2 && v.back() == '"') v = v.substr(1, v.size() - 2);
  if (!v.empty() && v.front() == '#') return ParseHexColor(v.substr(1));
  struct Named {
    std::string_view name;
    glm::vec4 color;
  };
  static constexpr std::array<Named, 8> kNames{{{"white", {1, 1, 1, 1}},
                                                {"black", {0, 0, 0, 1}},
                                                {"red", {1, 0, 0, 1}},
                                                {"green", {0, 1, 0, 1}},
                                                {"blue", {0, 0, 1, 1}},
                                                {"yellow", {1, 0.92f, 0.016f, 1}},
                                                {"orange", {1, 0.65f, 0, 1}},
                                                {"grey", {0.5f, 0.5f, 0.5f, 1}}}};
  for (const Named& n : kNames)
    if (n.name == v) return n.color;
  return std::nullopt;
}

// A percentage is relative to the size of the enclosing style, so nested ones multiply: "50%"
// inside 40 gives 20, and "50%" inside that gives 10.
std::optional<float> ParseSize(std::string_view v, float current) {
  const bool percent = !v.empty() && v.back() == '%';
  if (percent) v.remove_suffix(1);
  float f = 0.0f;
  // Written as !(f >= 0) so that NaN is refused along with negative numbers; the upper bound also
  // keeps infinity out.
  if (!FromCharsWhole(v, f) || !(f >= 0.0f) || f > 1e6f) return std::nullopt;
  return percent ? current * f / 100.0f : f;
}

bool SameStyle(const UiTextRun& r, const RichTextStyle& s) {
  return r.color == s.color && r.pixelSize == s.size && r.bold == s.bold && r.italic == s.italic;
}

class Parser {
 public:
  // The base style sits at index 0 and Close never removes it, so m_Stack.back() is valid
  // throughout.
  explicit Parser(const RichTextStyle& base) { m_Stack.push_back({base, ""}); }

  // Applies a tag's content (between < and >); false if it is not a tag we know.
  bool Apply(std::string_view tag) {
    if (!tag.empty() && tag.front() == '/') return Close(tag.substr(1));
    RichTextStyle s = m_Stack.back().style;
    const size_t eq = tag.find('=');
    const std::string_view name = tag.substr(0, eq);
    const std::string_view value = eq == std::string_view::npos ? std::string_view{} : tag.substr(eq + 1);
    // "b" and "i" are refused when they carry a value, "color" and "size" when they don't.
    if (name == "b" && eq == std::string_view::npos) {
      s.bold = true;
    } else if (name == "i" && eq == std::string_view::npos) {
      s.italic = true;
    } else if (name == "color" && eq != std::string_view::npos) {
      auto c = ParseColor(value);
      if (!c) return false;
      s.color = *c;
    } else if (name == "size" && eq != std::string_view::npos) {
      auto z = ParseSize(value, s.size);
      if (!z) return false;
      s.size = *z;
    } else {
      return false;
    }
    m_Stack.push_back({s, std::string(name)});
    return true;
  }

  void Emit(char ch) {
    const RichTextStyle& s = m_Stack.back().style;
    // A new run starts only when the style really differs, so an empty tag pair or a tag repeating
    // the current style does not split the text.
    if (m_Runs.empty() || !SameStyle(m_Runs.back(), s)) m_Runs.push_back({"", s.color, s.size, s.bold, s.italic});
    m_Runs.back().text.push_back(ch);
  }

  std::vector<UiTextRun> Take() { return std::move(m_Runs); }

 private:
  struct Open {
    RichTextStyle style;
    std::string name;
  };
  // Closes the innermost open tag of that name (and any opened inside it).
  bool Close(std::string_view name) {
    // Stops before index 0, whose empty name a stray "</>" would otherwise match. With base, b and
    // i on the stack, "/b" cuts it to size 1 and so ends i as well.
    for (size_t i = m_Stack.size(); i-- > 1;)
      if (m_Stack[i].name == name) {
        m_Stack.resize(i);
        return true;
      }
    return false;
  }

  std::vector<Open> m_Stack;
  std::vector<UiTextRun> m_Runs;
};

}  // namespace

std::vector<UiTextRun> ParseRichText(std::string_view text, const RichTextStyle& base, bool richText) {
  if (!richText) {
    if (text.empty()) return {};
    return {UiTextRun{std::string(text), base.color, base.size, base.bold, base.italic}};
  }
  Parser parser(base);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '<') {
      const size_t close = text.find('>', i + 1);
      // After a refusal i still points at '<', so just that character is emitted. In "a < <b>x"
      // the first '<' offers " <b" and fails, and the second one still opens the tag.
      if (close != std::string_view::npos && parser.Apply(text.substr(i + 1, close - i - 1))) {
        i = close;
        continue;
      }
    }
    parser.Emit(text[i]);
  }
  return parser.Take();
}

}  // namespace engine
