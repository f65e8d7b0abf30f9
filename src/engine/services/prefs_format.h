#pragma once
// The preferences file, byte for byte. It is a JSON object followed by one checksum line:
//
//   {
//     "ints": {
//       "CoinCountKey": 120
//     },
//     "strings": {
//       "Name": "Ada"
//     },
//     "version": 1
//   }
//   crc32 99a73494
//
// The checksum is the CRC-32 (IEEE) of every byte before the newline that ends the JSON, written
// as 8 lowercase hex digits, and the file ends with a newline. A file cut short loses or breaks
// its last line, and a flipped bit changes the checksum, so neither is ever taken for good data.
// Integers are 32-bit signed; a key lives in "ints" or in "strings", never in both.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace engine {

using PrefsValue = std::variant<int, std::string>;
using PrefsMap = std::map<std::string, PrefsValue, std::less<>>;

inline constexpr int kPrefsFormatVersion = 1;

// A copy of a PrefsMap's entries, in the map's order, that keeps its storage from one copy to
// the next: once its slots have held as many entries, with keys and strings as long, Assign()
// allocates nothing (a map's copy builds every key longer than the short-string buffer anew).
class PrefsSnapshot {
 public:
  using Entry = std::pair<std::string, PrefsValue>;

  void Assign(const PrefsMap& values);
  // Room for `entries` entries whose keys take up to `keyBytes` bytes each.
  void Reserve(std::size_t entries, std::size_t keyBytes);

  [[nodiscard]] const Entry* begin() const { return m_Slots.data(); }
  [[nodiscard]] const Entry* end() const { return m_Slots.data() + m_Used; }
  [[nodiscard]] std::size_t size() const { return m_Used; }
  // Slots kept, used or not.
  [[nodiscard]] std::size_t Capacity() const { return m_Slots.size(); }

 private:
  std::vector<Entry> m_Slots;  // the first m_Used hold the entries
  std::size_t m_Used = 0;
};

struct PrefsDecodeResult {
  bool ok = false;
  PrefsMap values;      // empty unless ok
  std::string problem;  // unless ok: one sentence naming the place ("\"ints\".\"Coins\": 1.5 is not an integer")
};

// The whole file for `values`. Keys and strings must be valid UTF-8 (PrefsStore repairs them).
[[nodiscard]] std::string EncodePrefsFile(const PrefsMap& values);
[[nodiscard]] std::string EncodePrefsFile(const PrefsSnapshot& values);  // the same bytes as its map's
// Appends the checksum line to a JSON body (the fuzz target uses it to reach the JSON checks).
[[nodiscard]] std::string SealPrefsBody(std::string_view body);
// Checks the checksum, then the JSON, its shape and every value. Never throws.
[[nodiscard]] PrefsDecodeResult DecodePrefsFile(std::string_view bytes);

[[nodiscard]] uint32_t Crc32(std::string_view bytes);

[[nodiscard]] bool IsValidUtf8(std::string_view text);
// `text` with every byte that does not start a valid UTF-8 sequence replaced by U+FFFD.
[[nodiscard]] std::string RepairUtf8(std::string_view text);

}  // namespace engine
