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
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

using PrefsValue = std::variant<int, std::string>;
using PrefsMap = std::map<std::string, PrefsValue, std::less<>>;

inline constexpr int kPrefsFormatVersion = 1;

struct PrefsDecodeResult {
  bool ok = false;
  PrefsMap values;      // empty unless ok
  std::string problem;  // unless ok: one sentence naming the place ("\"ints\".\"Coins\": 1.5 is not an integer")
};

// The whole file for `values`. Keys and strings must be valid UTF-8 (PrefsStore repairs them).
[[nodiscard]] std::string EncodePrefsFile(const PrefsMap& values);
// Appends the checksum line to a JSON body (the fuzz target uses it to reach the JSON checks).
[[nodiscard]] std::string SealPrefsBody(std::string_view body);
// Checks the checksum, then the JSON, its shape and every value. Never throws.
[[nodiscard]] PrefsDecodeResult DecodePrefsFile(std::string_view bytes);

[[nodiscard]] uint32_t Crc32(std::string_view bytes);

[[nodiscard]] bool IsValidUtf8(std::string_view text);
// `text` with every byte that does not start a valid UTF-8 sequence replaced by U+FFFD.
[[nodiscard]] std::string RepairUtf8(std::string_view text);

}  // namespace engine
