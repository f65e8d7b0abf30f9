// The event log and the trace write their lines with json_text; the files written before were
// dumped by the JSON library, and tools compare them byte for byte. Every value kind is checked
// against the library's own dump of it.
#include "engine/services/json_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>
#include <string>

#include "engine/services/analytics.h"

namespace {

namespace json_text = engine::json_text;

std::string LibraryDump(const nlohmann::ordered_json& j) {
  return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

TEST(JsonTextTest, StringsAreEscapedAsTheLibraryDoesValidOrNot) {
  std::string controls;
  for (int c = 0; c < 0x20; ++c) controls.push_back(static_cast<char>(c));
  const std::string cases[] = {
      "",
      "Level 7",
      "quote \" backslash \\ slash /",
      controls,
      "\x7f delete",
      "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80",  // two, three and four bytes
      "\x80 lone continuation",
      "\xc0\xaf overlong",
      "\xed\xa0\x80 surrogate",
      "\xf4\x90\x80\x80 past the last code point",
      "cut \xe2\x82",
      "\xe2\x82 then valid \xc3\xa9 and \xff",
  };
  for (const std::string& text : cases) {
    std::string out = "x";
    json_text::AppendString(out, text);
    EXPECT_EQ(out, "x" + LibraryDump(text)) << "text of " << text.size() << " bytes";
  }
}

TEST(JsonTextTest, NumbersAreWrittenAsTheLibraryDoes) {
  const double doubles[] = {0.0,    -0.0,   1.0,    -1.0,    0.1,     6.85,    0.75,   41.5,
                            1e15,   1e16,   1e17,   123456789012345678.0,   1.5e-5, 1e-4,   1e-5,
                            1.0 / 3, 2.0 / 3, std::numeric_limits<double>::max(), std::numeric_limits<double>::min(),
                            std::numeric_limits<double>::denorm_min(), static_cast<double>(12.5f), static_cast<double>(0.1f)};
  for (const double d : doubles) {
    std::string out;
    json_text::AppendDouble(out, d);
    EXPECT_EQ(out, LibraryDump(d)) << d;
  }
  // Any bit pattern: a seeded sample of the whole range.
  std::mt19937_64 rng(7);
  for (int i = 0; i < 20000; ++i) {
    const uint64_t bits = rng();
    double d;
    std::memcpy(&d, &bits, sizeof d);
    std::string out;
    json_text::AppendDouble(out, d);
    ASSERT_EQ(out, LibraryDump(std::isfinite(d) ? nlohmann::ordered_json(d) : nlohmann::ordered_json(nullptr))) << bits;
  }
  for (const int64_t v : {int64_t{0}, int64_t{-1}, int64_t{42}, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max()}) {
    std::string out;
    json_text::AppendInt(out, v);
    EXPECT_EQ(out, LibraryDump(v));
  }
  std::string out;
  json_text::AppendUint(out, std::numeric_limits<uint64_t>::max());
  EXPECT_EQ(out, LibraryDump(std::numeric_limits<uint64_t>::max()));
}

// A parameter set as its object: the members in the order set, text, integers and doubles, a
// double that is not finite as null.
TEST(JsonTextTest, ParameterSetsAreWrittenAsTheLibraryWroteThem) {
  const engine::EventParams params = engine::EventParams()
                                         .SetString("Level", "7")
                                         .SetInt("RetryCount", -2)
                                         .SetDouble("Duration", 12.5)
                                         .SetDouble("Broken", std::nan(""))
                                         .SetString("Name", "bad \xff text");
  nlohmann::ordered_json reference = nlohmann::ordered_json::object();
  reference["Level"] = "7";
  reference["RetryCount"] = -2;
  reference["Duration"] = 12.5;
  reference["Broken"] = nullptr;
  reference["Name"] = "bad \xff text";
  std::string kept;
  kept.reserve(256);
  const char* storage = kept.data();
  params.AppendJson(kept);
  EXPECT_EQ(kept, LibraryDump(reference));
  EXPECT_EQ(kept.data(), storage) << "written into the room the text had";
  EXPECT_EQ(engine::EventParams().ToJson(), "{}");
}

}  // namespace
