/*
 * Pins down the text format that preferences are stored in: a JSON body followed by a CRC-32 line.
 * A map goes through encoding and decoding and must come back equal, a hand-written body must be
 * accepted once sealed, and a reused snapshot must encode to the same bytes as the map it was
 * assigned. The checksum and the UTF-8 repair are checked on their own with fixed inputs.
 */
#include "engine/services/prefs_format.h"

#include <gtest/gtest.h>

namespace {

using engine::PrefsMap;

TEST(PrefsFormatTest, Crc32IsTheStandardIeeeChecksum) {
  EXPECT_EQ(engine::Crc32("123456789"), 0xCBF43926u);
  EXPECT_EQ(engine::Crc32(""), 0u);
}

TEST(PrefsFormatTest, FileIsReadableJsonThenAChecksumLine) {
  const PrefsMap values = {{"CoinCountKey", 120}, {"Name", std::string("Ada")}};
  const std::string file = engine::EncodePrefsFile(values);
  EXPECT_EQ(file.front(), '{');
  // The file ends in a newline, so the search starts one character before it and finds the newline
  // that ends the body. The 15 characters after that are "crc32 " (6), eight checksum digits and
  // the final newline.
  const std::size_t lastLine = file.rfind('\n', file.size() - 2) + 1;
  const std::string seal = file.substr(lastLine);
  ASSERT_EQ(seal.size(), 15u) << seal;
  EXPECT_EQ(seal.substr(0, 6), "crc32 ");
  EXPECT_NE(file.find("\"CoinCountKey\": 120"), std::string::npos) << file;
  EXPECT_NE(file.find("\"Name\": \"Ada\""), std::string::npos) << file;

  const auto decoded = engine::DecodePrefsFile(file);
  ASSERT_TRUE(decoded.ok) << decoded.problem;
  EXPECT_EQ(decoded.values, values);
}

TEST(PrefsFormatTest, EditedBodyWithItsChecksumFixedIsAccepted) {
  // The checksum guards against damage, not against a person editing the file on purpose.
  const auto decoded = engine::DecodePrefsFile(
      engine::SealPrefsBody(R"({ "version": 1, "ints": {"CurrentLevelKey": 7}, "strings": {}, "note": "hand-edited" })"));
  // The unknown member "note" is skipped, not refused.
  ASSERT_TRUE(decoded.ok) << decoded.problem;
  EXPECT_EQ(decoded.values, (PrefsMap{{"CurrentLevelKey", 7}}));
}

TEST(PrefsFormatTest, AReusedSnapshotEncodesExactlyAsEachMapItWasGiven) {
  // One snapshot takes map after map, as the store's copies for the writer do: keys come and go,
  // a key changes kind, strings shrink and grow, and no entry of an earlier map lingers.
  const std::string longText(40, 'x');
  const PrefsMap maps[] = {
      {},
      {{"CoinCountKey", 120}, {"Name", std::string("Ada")}},
      {{"ExtendedLevelLastIndexKey", 3}, {"Name", longText}, {"Zed", 1}},
      {{"CoinCountKey", std::string("now text")}, {"Name", 7}},
      {{"A", 1}, {"B", 2}, {"C", 3}, {"ExtendedLevelLastIndexKey", 4}, {"Name", std::string("Bo")}},
      {},
      {{"Name", longText + longText}},
  };
  engine::PrefsSnapshot snapshot;
  snapshot.Reserve(2, 8);
  for (const PrefsMap& values : maps) {
    snapshot.Assign(values);
    EXPECT_EQ(snapshot.size(), values.size());
    EXPECT_EQ(engine::EncodePrefsFile(snapshot), engine::EncodePrefsFile(values));
  }
  // The largest map has five entries, so the two reserved slots grow to five and stay there
  // through the empty and one-entry maps that follow.
  EXPECT_EQ(snapshot.Capacity(), 5u) << "slots are kept, never dropped";
}

TEST(PrefsFormatTest, RepairUtf8ReplacesEachInvalidByteAndKeepsValidText) {
  struct Case {
    const char* name;
    std::string in;
    std::string out;
  };
  // U+FFFD in UTF-8, put in once for each invalid byte: the three-byte surrogate gives three of
  // them, nine bytes in all.
  const std::string bad = "\xEF\xBF\xBD";
  const Case cases[] = {
      {"ascii", "plain", "plain"},
      {"four-byte emoji", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"lone continuation", "a\x80z", "a" + bad + "z"},
      {"overlong slash", "\xC0\xAF", bad + bad},
      {"surrogate", "\xED\xA0\x80", bad + bad + bad},
      {"above U+10FFFF", "\xF4\x90\x80\x80", bad + bad + bad + bad},
      {"cut sequence", "\xE2\x82", bad + bad},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(engine::RepairUtf8(c.in), c.out);
    EXPECT_EQ(engine::IsValidUtf8(c.in), c.in == c.out);
  }
}

}  // namespace
