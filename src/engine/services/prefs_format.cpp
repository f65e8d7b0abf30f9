/*
 * Turns a set of preferences into the bytes of a sealed JSON file and back. Encoding builds a JSON
 * document, dumps it, and lets SealPrefsBody add the checksum line. Decoding runs the other way in
 * a fixed order: Unseal checks the last line and the checksum before the JSON parser sees a byte,
 * then ReadDocument checks the shape and hands the sections to ReadInts and ReadStrings. The first
 * check that fails puts one sentence into `problem` and returns false, which ends the decode. The
 * free functions share only constant tables; PrefsSnapshot alone keeps storage between calls.
 */
#include "engine/services/prefs_format.h"

#include <nlohmann/json.hpp>

#include <array>
#include <climits>
#include <exception>

namespace engine {
namespace {

using Json = nlohmann::json;

constexpr std::string_view kSealPrefix = "crc32 ";
constexpr std::size_t kSealDigits = 8;
constexpr std::size_t kShownChars = 60;  // longest key or value quoted in a problem sentence

constexpr std::array<uint32_t, 256> MakeCrcTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    // The polynomial is in its bit-reversed form, so bits leave at the low end. Entry 128 shifts
    // down to 1 in seven steps, and the eighth makes it 0xEDB88320.
    for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[i] = c;
  }
  return table;
}
constexpr std::array<uint32_t, 256> kCrcTable = MakeCrcTable();

// Length of the valid UTF-8 sequence that starts at text[i], or 0 (RFC 3629: no overlongs,
// no surrogates, nothing above U+10FFFF) — the same rule the JSON reader and writer apply.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t i) {
  const auto c = static_cast<unsigned char>(text[i]);
  if (c < 0x80) return 1;
  std::size_t n = 0;
  // These bounds apply to the second byte only. Four lead bytes narrow them: E0 80 80 is refused
  // because 0x80 is below 0xA0, which rules out an overlong form.
  unsigned char lo = 0x80, hi = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) n = 2;
  else if (c == 0xE0) n = 3, lo = 0xA0;
  else if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) n = 3;
  else if (c == 0xED) n = 3, hi = 0x9F;
  else if (c == 0xF0) n = 4, lo = 0x90;
  else if (c >= 0xF1 && c <= 0xF3) n = 4;
  else if (c == 0xF4) n = 4, hi = 0x8F;
  else return 0;
  // Must come before the reads below, which would otherwise run past the end when a sequence is
  // cut short.
  if (i + n > text.size()) return 0;
  const auto c1 = static_cast<unsigned char>(text[i + 1]);
  if (c1 < lo || c1 > hi) return 0;
  for (std::size_t k = 2; k < n; ++k)
    if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 0;
  return n;
}

std::string Hex8(uint32_t value) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out(kSealDigits, '0');
  // Fills from the right, lowest four bits first, so 0x1A becomes "0000001a" with its leading
  // zeros kept.
  for (std::size_t i = 0; i < kSealDigits; ++i) out[kSealDigits - 1 - i] = kDigits[(value >> (4 * i)) & 0xF];
  return out;
}

bool ParseHex8(std::string_view text, uint32_t& value) {
  // Exactly eight digits fill 32 bits, so the shifts below lose nothing. Uppercase digits are
  // refused, which leaves each checksum one accepted spelling.
  if (text.size() != kSealDigits) return false;
  value = 0;
  for (char ch : text) {
    uint32_t digit = 0;
    if (ch >= '0' && ch <= '9') digit = static_cast<uint32_t>(ch - '0');
    else if (ch >= 'a' && ch <= 'f') digit = static_cast<uint32_t>(ch - 'a' + 10);
    else return false;
    value = (value << 4) | digit;
  }
  return true;
}

// A JSON-quoted, shortened copy of a key or string that is safe to put in a log line.
std::string Shown(const std::string& text) {
  // The replace handler matters here: the default one throws on invalid UTF-8.
  std::string quoted = Json(text).dump(-1, ' ', false, Json::error_handler_t::replace);
  if (quoted.size() <= kShownChars) return quoted;
  // Steps back to the start of a character so that none is split: if a two-byte character occupies
  // bytes 59 and 60, the cut moves from 60 to 59. The cut also drops the closing quote, so one is
  // added after the dots.
  std::size_t cut = kShownChars;
  while (cut > 0 && (static_cast<unsigned char>(quoted[cut]) & 0xC0) == 0x80) --cut;
  return quoted.substr(0, cut) + "...\"";
}

// What a value is, for "... is not an integer". Never dumps arrays or objects (they may be deep).
std::string Describe(const Json& value) {
  switch (value.type()) {
    case Json::value_t::number_float:
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return value.dump();
    case Json::value_t::string: return "the string " + Shown(value.get_ref<const std::string&>());
    case Json::value_t::boolean: return value.get<bool>() ? "true" : "false";
    case Json::value_t::null: return "null";
    case Json::value_t::array: return "an array";
    case Json::value_t::object: return "an object";
    default: return "a value of another kind";
  }
}

// Splits off and checks the checksum line; `body` is everything before it.
bool Unseal(std::string_view bytes, std::string_view& body, std::string& problem) {
  if (bytes.empty()) {
    problem = "the file is empty";
    return false;
  }
  const std::size_t last = bytes.size() - 1;
  // Starts one byte before the end to skip the file's final newline. With a single byte, last - 1
  // would wrap around and the search would find that final newline itself.
  const std::size_t newline = last == 0 ? std::string_view::npos : bytes.rfind('\n', last - 1);
  std::string_view line = newline == std::string_view::npos ? bytes : bytes.substr(newline + 1);
  uint32_t stored = 0;
  // The size arithmetic cannot wrap: once the prefix matches and the line ends in a newline, it
  // holds at least one byte more than the prefix.
  if (bytes[last] != '\n' || newline == std::string_view::npos || line.substr(0, kSealPrefix.size()) != kSealPrefix ||
      !ParseHex8(line.substr(kSealPrefix.size(), line.size() - kSealPrefix.size() - 1), stored)) {
    problem = "the checksum line at the end is missing or broken (the file was cut short or is not a preferences file)";
    return false;
  }
  body = bytes.substr(0, newline);
  const uint32_t computed = Crc32(body);
  if (computed != stored) {
    problem = "the checksum does not match (stored " + Hex8(stored) + ", computed " + Hex8(computed) +
              "): the file is damaged";
    return false;
  }
  return true;
}

bool ReadInts(const Json& ints, PrefsMap& out, std::string& problem) {
  for (const auto& [key, value] : ints.items()) {
    const std::string place = "\"ints\"." + Shown(key);
    // Unsigned values go first because is_number_integer() is true for them too. Read as int64_t,
    // 18446744073709551615 would turn into -1 and pass the range check.
    if (value.is_number_unsigned()) {
      if (value.get<uint64_t>() > static_cast<uint64_t>(INT_MAX)) {
        problem = place + ": " + value.dump() + " is outside the 32-bit integer range";
        return false;
      }
    } else if (value.is_number_integer()) {
      const auto v = value.get<int64_t>();
      if (v < INT_MIN || v > INT_MAX) {
        problem = place + ": " + value.dump() + " is outside the 32-bit integer range";
        return false;
      }
    } else {
      problem = place + ": " + Describe(value) + " is not an integer";
      return false;
    }
    out.emplace(key, static_cast<int>(value.get<int64_t>()));
  }
  return true;
}

bool ReadStrings(const Json& strings, PrefsMap& out, std::string& problem) {
  for (const auto& [key, value] : strings.items()) {
    const std::string place = "\"strings\"." + Shown(key);
    if (!value.is_string()) {
      problem = place + ": " + Describe(value) + " is not a string";
      return false;
    }
    // Relies on ReadInts having filled `out` already. Without this check emplace would silently
    // keep the integer and drop the string.
    if (out.count(key) != 0) {
      problem = place + ": the key is also in \"ints\"";
      return false;
    }
    out.emplace(key, value.get<std::string>());
  }
  return true;
}

bool ReadDocument(const Json& doc, PrefsMap& out, std::string& problem) {
  if (!doc.is_object()) {
    problem = "the top level is " + Describe(doc) + ", not an object";
    return false;
  }
  const auto version = doc.find("version");
  if (version == doc.end()) {
    problem = "\"version\" is missing";
    return false;
  }
  // The type test guards the get, which throws on a value such as a string. A version of 1.0 is a
  // float and is refused.
  if (!version->is_number_integer() || version->get<int64_t>() != kPrefsFormatVersion) {
    problem = "\"version\" is " + Describe(*version) + "; this game reads version " +
              std::to_string(kPrefsFormatVersion);
    return false;
  }
  for (const char* section : {"ints", "strings"}) {
    const auto it = doc.find(section);
    if (it == doc.end() || !it->is_object()) {
      problem = std::string("\"") + section + "\" is " + (it == doc.end() ? "missing" : Describe(*it)) +
                ", not an object";
      return false;
    }
  }
  // The order matters: ReadStrings finds keys present in both sections by looking at what ReadInts
  // stored.
  return ReadInts(doc.at("ints"), out, problem) && ReadStrings(doc.at("strings"), out, problem);
}

std::string WithoutExceptionTag(const char* what) {
  std::string text = what;
  // nlohmann prefixes "[json.exception.parse_error.101] "; the rest is the useful part.
  if (!text.empty() && text[0] == '[') {
    const std::size_t close = text.find("] ");
    if (close != std::string::npos) text.erase(0, close + 2);
  }
  return text;
}

}  // namespace

uint32_t Crc32(std::string_view bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  // Takes one byte per step through the table. The inverted start value makes leading zero bytes
  // count; empty input gives 0, and "123456789" gives cbf43926.
  for (char ch : bytes) crc = kCrcTable[(crc ^ static_cast<unsigned char>(ch)) & 0xFFu] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

bool IsValidUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t n = Utf8SequenceLength(text, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

// Advances one byte after a bad one, so a broken sequence can yield several replacements: E2 82
// followed by "A" becomes two U+FFFD and "A". Each takes three bytes, so the result can outgrow
// the reserved size.
std::string RepairUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t n = Utf8SequenceLength(text, i);
    if (n == 0) {
      out += "\xEF\xBF\xBD";
      ++i;
    } else {
      out.append(text.substr(i, n));
      i += n;
    }
  }
  return out;
}

// The checksum covers the body without the newline added after it, matching where Unseal cuts.
std::string SealPrefsBody(std::string_view body) {
  std::string out(body);
  out += '\n';
  out += kSealPrefix;
  out += Hex8(Crc32(body));
  out += '\n';
  return out;
}

namespace {

template <class Entries>
std::string Encode(const Entries& values) {
  // Both sections are created even when they stay empty, since ReadDocument refuses a file that
  // lacks either. The library's objects sort their keys, so equal entries give equal bytes.
  Json doc = {{"version", kPrefsFormatVersion}, {"ints", Json::object()}, {"strings", Json::object()}};
  for (const auto& [key, value] : values) {
    if (const int* i = std::get_if<int>(&value)) doc["ints"][key] = *i;
    else doc["strings"][key] = std::get<std::string>(value);
  }
  return SealPrefsBody(doc.dump(2, ' ', false, Json::error_handler_t::replace));
}

}  // namespace

std::string EncodePrefsFile(const PrefsMap& values) { return Encode(values); }
std::string EncodePrefsFile(const PrefsSnapshot& values) { return Encode(values); }

void PrefsSnapshot::Assign(const PrefsMap& values) {
  // Slots only grow. Those beyond m_Used keep their old text and its capacity for a later, larger
  // copy.
  if (m_Slots.size() < values.size()) m_Slots.resize(values.size());
  m_Used = 0;
  for (const auto& [key, value] : values) {
    Entry& slot = m_Slots[m_Used++];
    slot.first.assign(key);  // within the slot's capacity: no allocation
    const std::string* text = std::get_if<std::string>(&value);
    std::string* kept = std::get_if<std::string>(&slot.second);
    // Assigning string to string reuses the slot's buffer. When the slot holds the other type, the
    // whole variant is assigned, and a string replaced by an integer gives up its buffer.
    if (text && kept) kept->assign(*text);
    else slot.second = value;
  }
}

// Covers the keys only: string values still allocate the first time they outgrow their slot. The
// entries in use stay as they are, but growing the slots invalidates pointers from begin().
void PrefsSnapshot::Reserve(std::size_t entries, std::size_t keyBytes) {
  if (m_Slots.size() < entries) m_Slots.resize(entries);
  for (Entry& slot : m_Slots) slot.first.reserve(keyBytes);
}

PrefsDecodeResult DecodePrefsFile(std::string_view bytes) {
  PrefsDecodeResult result;
  try {
    std::string_view body;
    if (!Unseal(bytes, body, result.problem)) return result;
    Json doc;
    // Syntax errors get their own sentence here; other standard exceptions, such as a failed
    // allocation, reach the outer handler.
    try {
      doc = Json::parse(body.begin(), body.end());
    } catch (const Json::parse_error& e) {
      result.problem = "the contents are not valid JSON: " + WithoutExceptionTag(e.what());
      return result;
    }
    result.ok = ReadDocument(doc, result.values, result.problem);
  } catch (const std::exception& e) {
    result.ok = false;
    result.problem = std::string("the file cannot be read: ") + e.what();
  }
  // A failure can come after some entries were stored, for example when all integers were read and
  // a string was then refused.
  if (!result.ok) result.values.clear();
  return result;
}

}  // namespace engine
