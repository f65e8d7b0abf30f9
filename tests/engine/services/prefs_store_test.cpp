/*
 * Runs the preference store against real files in a temporary folder and checks what it loads,
 * when it writes and what it logs. Constructing a store loads at once, from the file, else from
 * the backup, else with empty values, and Origin() tells which happened. Setters change memory,
 * Save() brings the disk up to date, and a second store on the same path shows what really got
 * there.
 */
#include "engine/services/prefs_store.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "engine/core/log.h"
#include "engine/services/prefs_format.h"
#include "engine/services/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using engine::PrefsMap;
using engine::PrefsOrigin;
using engine::PrefsStore;
using testutil::ReadBytes;
using testutil::WriteBytes;

// m_Dir must stay first: members are initialised in declaration order and both paths are built
// from it. GoogleTest makes a new fixture for each test, so no test sees another's files.
class PrefsStoreTest : public ::testing::Test {
 protected:
  testutil::TempDir m_Dir;
  fs::path m_File = m_Dir.Path() / "prefs.json";
  fs::path m_Backup = m_Dir.Path() / "prefs.json.bak";
};

TEST_F(PrefsStoreTest, SavedValuesSurviveARelaunch) {
  const PrefsMap values = {
      {"Min", INT_MIN},
      {"Max", INT_MAX},
      {"Zero", 0},
      {"", -1},
      {"Empty", std::string()},
      {"Unicode", std::string("Ünïcødé ✓ 😀")},
      {"Awkward", std::string("quote\" backslash\\ newline\n nul\0 end", 36)},
  };
  {
    PrefsStore store(m_File);
    for (const auto& [key, value] : values) {
      if (const int* i = std::get_if<int>(&value)) store.SetInt(key, *i);
      else store.SetString(key, std::get<std::string>(value));
    }
    ASSERT_TRUE(store.Save());
  }
  engine::LogCapture cap;
  PrefsStore reloaded(m_File);
  EXPECT_EQ(reloaded.Origin(), PrefsOrigin::File);
  EXPECT_EQ(reloaded.Values(), values);
  // The literal has 35 characters and the length 36 takes in its terminator, so the value holds a
  // NUL at index 30 and another at the end. Code that treated it as a C string would keep 30
  // characters.
  EXPECT_EQ(reloaded.GetString("Awkward").size(), 36u);
  EXPECT_TRUE(cap.Errors().empty());
}

TEST_F(PrefsStoreTest, KeyHoldsOneKindAtATime) {
  PrefsStore store;
  store.SetInt("k", 5);
  // Reading a key as the other kind gives the caller's default and converts nothing.
  EXPECT_EQ(store.GetString("k", "def"), "def");
  store.SetString("k", "text");
  EXPECT_EQ(store.GetInt("k", 7), 7);
  EXPECT_EQ(store.GetString("k"), "text");
  EXPECT_TRUE(store.HasKey("k"));
  store.DeleteKey("k");
  EXPECT_FALSE(store.HasKey("k"));
  EXPECT_EQ(store.GetInt("k", 9), 9);
  store.SetInt("a", 1);
  store.SetString("b", "x");
  store.DeleteAll();
  EXPECT_TRUE(store.Values().empty());
}

TEST_F(PrefsStoreTest, OnlySaveWritesAndOnlyWhenSomethingChanged) {
  PrefsStore store(m_File);
  store.SetInt("CoinCountKey", 10);
  EXPECT_FALSE(fs::exists(m_File)) << "a setter wrote the file";
  ASSERT_TRUE(store.Save());
  store.SetInt("CoinCountKey", 20);
  EXPECT_EQ(PrefsStore(m_File).GetInt("CoinCountKey"), 10);

  ASSERT_TRUE(store.Save());
  // Removing the file makes a needless write visible: Save() returns true with nothing to do, and
  // the file must not reappear.
  fs::remove(m_File);
  EXPECT_TRUE(store.Save());
  EXPECT_FALSE(fs::exists(m_File)) << "a save without changes wrote the file";
  store.SetInt("CoinCountKey", 20);  // the same value is no change
  EXPECT_FALSE(store.HasUnsavedChanges());
  store.SetInt("CoinCountKey", 21);
  ASSERT_TRUE(store.Save());
  EXPECT_EQ(PrefsStore(m_File).GetInt("CoinCountKey"), 21);
}

TEST_F(PrefsStoreTest, EachSaveKeepsThePreviousGoodVersionAsBackup) {
  PrefsStore store(m_File);
  for (int level = 1; level <= 3; ++level) {
    store.SetInt("CurrentLevelKey", level);
    ASSERT_TRUE(store.Save());
    // The backup trails the file by one save: after saving level 3 the file holds 3 and the backup
    // 2. The first save has no earlier version to keep, so at level 1 the decoded result is
    // ignored and the backup must be absent.
    const auto backup = engine::DecodePrefsFile(ReadBytes(m_Backup));
    if (level == 1) {
      EXPECT_FALSE(fs::exists(m_Backup));
      continue;
    }
    ASSERT_TRUE(backup.ok) << backup.problem;
    EXPECT_EQ(backup.values, (PrefsMap{{"CurrentLevelKey", level - 1}}));
  }
  EXPECT_EQ(PrefsStore(m_File).GetInt("CurrentLevelKey"), 3);
  EXPECT_FALSE(fs::exists(m_Dir.Path() / "prefs.json.tmp"));
}

// One way to spoil a preferences file. The name becomes the test's suffix, damage alters the bytes
// of a good file or ignores them and returns its own, and the logged error must contain problem.
struct DamageCase {
  const char* name;
  std::function<std::string(const std::string& good)> damage;
  const char* problem;  // a fragment of the logged problem
};

// Gives a bad body a matching checksum, so the load gets past the checksum and has to reject the
// content itself.
std::string Sealed(const char* body) { return engine::SealPrefsBody(body); }

// FlippedBit changes the byte a third of the way in, which is in the body, so the checksum line
// stays whole but no longer matches. TooLarge is one byte over the limit. The two 32-bit cases
// each miss the range by one: 2147483648 is INT_MAX + 1 and -2147483649 is INT_MIN - 1.
const DamageCase kDamageCases[] = {
    {"CutInHalf", [](const std::string& g) { return g.substr(0, g.size() / 2); }, "checksum line"},
    {"CutInsideChecksum", [](const std::string& g) { return g.substr(0, g.size() - 3); }, "checksum line"},
    {"NoFinalNewline", [](const std::string& g) { return g.substr(0, g.size() - 1); }, "checksum line"},
    {"FlippedBit", [](std::string g) { g[g.size() / 3] ^= 0x04; return g; }, "checksum does not match"},
    {"Empty", [](const std::string&) { return std::string(); }, "the file is empty"},
    {"Garbage", [](const std::string&) { return std::string("\x89PNG\r\n\x1a\n\0\0\xff", 12); }, "checksum line"},
    {"TooLarge", [](const std::string&) { return std::string(PrefsStore::kMaxFileBytes + 1, ' '); }, "bytes allowed"},
    {"NotJson", [](const std::string&) { return Sealed(R"({"version":1,"ints":{)"); }, "not valid JSON"},
    {"TopLevelArray", [](const std::string&) { return Sealed("[1,2]"); }, "the top level is an array, not an object"},
    {"NoVersion", [](const std::string&) { return Sealed(R"({"ints":{},"strings":{}})"); }, "\"version\" is missing"},
    {"FutureVersion", [](const std::string&) { return Sealed(R"({"version":2,"ints":{},"strings":{}})"); },
     "\"version\" is 2"},
    {"IntsNotObject", [](const std::string&) { return Sealed(R"({"version":1,"ints":[1],"strings":{}})"); },
     "\"ints\" is an array, not an object"},
    {"StringsMissing", [](const std::string&) { return Sealed(R"({"version":1,"ints":{}})"); },
     "\"strings\" is missing"},
    {"IntIsString", [](const std::string&) { return Sealed(R"({"version":1,"ints":{"CoinCountKey":"12"},"strings":{}})"); },
     "\"ints\".\"CoinCountKey\": the string \"12\" is not an integer"},
    {"IntIsFloat", [](const std::string&) { return Sealed(R"({"version":1,"ints":{"CoinCountKey":1.5},"strings":{}})"); },
     "1.5 is not an integer"},
    {"IntIsNull", [](const std::string&) { return Sealed(R"({"version":1,"ints":{"a":null},"strings":{}})"); },
     "null is not an integer"},
    {"IntAbove32Bits", [](const std::string&) { return Sealed(R"({"version":1,"ints":{"a":2147483648},"strings":{}})"); },
     "2147483648 is outside the 32-bit integer range"},
    {"IntBelow32Bits", [](const std::string&) { return Sealed(R"({"version":1,"ints":{"a":-2147483649},"strings":{}})"); },
     "-2147483649 is outside the 32-bit integer range"},
    {"IntBeyond64Bits", [](const std::string&) { return Sealed(R"({"version":1,"ints":{"a":99999999999999999999},"strings":{}})"); },
     "is not an integer"},
    {"StringIsInt", [](const std::string&) { return Sealed(R"({"version":1,"ints":{},"strings":{"Name":5}})"); },
     "\"strings\".\"Name\": 5 is not a string"},
    {"KeyOfBothKinds", [](const std::string&) { return Sealed(R"({"version":1,"ints":{"k":1},"strings":{"k":"x"}})"); },
     "also in \"ints\""},
};

class PrefsDamageTest : public PrefsStoreTest, public ::testing::WithParamInterface<DamageCase> {};

// The backup holds coins 40, the file would hold coins 50 but is damaged.
TEST_P(PrefsDamageTest, DamagedFileFallsBackToBackupAndTheNextSaveRepairsIt) {
  const std::string backupBytes = engine::EncodePrefsFile({{"CoinCountKey", 40}});
  const std::string damaged = GetParam().damage(engine::EncodePrefsFile({{"CoinCountKey", 50}}));
  // Both files must be in place before the store is constructed, because the constructor does the
  // load. The different coin counts then tell which one was used.
  WriteBytes(m_Backup, backupBytes);
  WriteBytes(m_File, damaged);

  engine::LogCapture cap;
  PrefsStore store(m_File);
  EXPECT_EQ(store.Origin(), PrefsOrigin::Backup);
  EXPECT_EQ(store.Values(), (PrefsMap{{"CoinCountKey", 40}}));
  const auto errors = cap.Errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find(m_File.string()), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find(GetParam().problem), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find("using its backup"), std::string::npos) << errors[0];
  EXPECT_EQ(ReadBytes(m_Backup), backupBytes) << "the load touched the backup";
  EXPECT_EQ(ReadBytes(m_File), damaged) << "the load touched the damaged file";

  ASSERT_TRUE(store.Save());  // no change was made, but the file on disk is wrong
  // A save normally turns the current file into the backup. Here that would replace the one good
  // copy with the damaged bytes, so they go to CorruptPath() and the backup stays as it was.
  EXPECT_EQ(ReadBytes(m_Backup), backupBytes) << "a damaged file became the backup";
  EXPECT_EQ(ReadBytes(store.CorruptPath()), damaged);
  cap.Clear();
  PrefsStore reloaded(m_File);
  EXPECT_EQ(reloaded.Origin(), PrefsOrigin::File);
  EXPECT_EQ(reloaded.GetInt("CoinCountKey"), 40);
  EXPECT_TRUE(cap.Errors().empty());
}

// GoogleTest builds the test names from these suffixes, so each name in the table must be unique
// and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, PrefsDamageTest, ::testing::ValuesIn(kDamageCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrefsStoreTest, FileAndBackupBothUnusableStartsEmptyWithOneError) {
  struct Case {
    const char* name;
    bool mainPresent;
  };
  // Both rounds share one folder, so the file is removed first; without that the second round
  // would find the garbage from the first.
  for (const Case& c : {Case{"damaged file", true}, Case{"missing file", false}}) {
    SCOPED_TRACE(c.name);
    fs::remove(m_File);
    if (c.mainPresent) WriteBytes(m_File, "garbage");
    WriteBytes(m_Backup, "{}\ncrc32 00000000\n");
    engine::LogCapture cap;
    PrefsStore store(m_File);
    EXPECT_EQ(store.Origin(), PrefsOrigin::Reset);
    EXPECT_TRUE(store.Values().empty());
    EXPECT_EQ(store.GetInt("CurrentLevelKey", 1), 1);
    const auto errors = cap.Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(m_Backup.string()), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("checksum does not match"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("starting with empty preferences"), std::string::npos) << errors[0];
  }
}

TEST_F(PrefsStoreTest, MissingFileWithGoodBackupUsesTheBackup) {
  WriteBytes(m_Backup, engine::EncodePrefsFile({{"CurrentLevelKey", 4}}));
  engine::LogCapture cap;
  PrefsStore store(m_File);
  EXPECT_EQ(store.Origin(), PrefsOrigin::Backup);
  EXPECT_EQ(store.GetInt("CurrentLevelKey"), 4);
  ASSERT_EQ(cap.Errors().size(), 1u);
  EXPECT_NE(cap.Errors()[0].find("the file is missing"), std::string::npos);
}

TEST_F(PrefsStoreTest, FirstLaunchIsQuietAndWritesNothing) {
  engine::LogCapture cap;
  PrefsStore store(m_File);
  // Neither file nor backup exists, so this is NoFile and quiet. Reset, as tested above, comes
  // with an unusable backup and an error.
  EXPECT_EQ(store.Origin(), PrefsOrigin::NoFile);
  EXPECT_TRUE(cap.Lines().empty());
  EXPECT_TRUE(store.Save());
  EXPECT_TRUE(fs::is_empty(m_Dir.Path()));
}

TEST_F(PrefsStoreTest, SaveCreatesAMissingDataFolder) {
  PrefsStore store(m_Dir.Path() / "a" / "b" / "prefs.json");
  store.SetInt("CoinCountKey", 3);
  ASSERT_TRUE(store.Save());
  EXPECT_EQ(PrefsStore(m_Dir.Path() / "a" / "b" / "prefs.json").GetInt("CoinCountKey"), 3);
}

TEST_F(PrefsStoreTest, FailedSaveReturnsFalseLogsOnceAndKeepsTheChanges) {
  // A regular file stands where the folder should be, so the folder cannot be created and the save
  // fails whatever the user's rights.
  WriteBytes(m_Dir.Path() / "blocker", "a file where the data folder should be");
  PrefsStore store(m_Dir.Path() / "blocker" / "prefs.json");
  store.SetInt("CoinCountKey", 3);
  engine::LogCapture cap;
  EXPECT_FALSE(store.Save());
  ASSERT_EQ(cap.Errors().size(), 1u);
  EXPECT_NE(cap.Errors()[0].find("blocker"), std::string::npos) << cap.Errors()[0];
  EXPECT_TRUE(store.HasUnsavedChanges());
  EXPECT_EQ(store.GetInt("CoinCountKey"), 3);
}

TEST_F(PrefsStoreTest, ContentsTooLargeToLoadAreNotSaved) {
  PrefsStore store(m_File);
  store.SetInt("CoinCountKey", 1);
  ASSERT_TRUE(store.Save());
  const std::string before = ReadBytes(m_File);
  // The value alone is as long as the limit, so the quotes, key and checksum line around it push
  // the file over. Writing it would replace a good file with one that the next load rejects.
  store.SetString("Huge", std::string(PrefsStore::kMaxFileBytes, 'x'));
  engine::LogCapture cap;
  EXPECT_FALSE(store.Save());
  ASSERT_EQ(cap.Errors().size(), 1u);
  EXPECT_NE(cap.Errors()[0].find("bytes a load accepts"), std::string::npos) << cap.Errors()[0];
  EXPECT_EQ(ReadBytes(m_File), before);
}

TEST_F(PrefsStoreTest, InvalidUtf8IsRepairedSoWhatIsSavedIsWhatIsRead) {
  PrefsStore store(m_File);
  engine::LogCapture cap;
  store.SetString("Name", "ab\xff");
  store.SetInt("k\xc0", 1);
  EXPECT_EQ(cap.Errors().size(), 2u);
  // The single bad byte becomes the three bytes of U+FFFD, so the value grows from three bytes to
  // five.
  EXPECT_EQ(store.GetString("Name"), "ab\xEF\xBF\xBD");
  EXPECT_EQ(store.GetInt("k\xc0"), 1);  // looked up under the same repaired key
  ASSERT_TRUE(store.Save());
  // Repair happens when a value is set, so memory and disk agree; otherwise a reloaded store could
  // hold different text from the one that saved it.
  EXPECT_EQ(PrefsStore(m_File).Values(), store.Values());
}

}  // namespace
