/*
 * Pins down which addresses the app hands on: web addresses that pass a filter, and local pages
 * turned into file addresses. A recording service takes the platform's place, so openedUrls and
 * the captured errors tell an address that went out from one that was refused.
 */
#include "engine/services/app_settings.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"

namespace {

TEST(AppSettingsTest, OnlyPlainWebAddressesAreOpened) {
  struct Row {
    const char* url;
    bool opens;
  };
  const Row rows[] = {
      {"https://example.com/privacy", true},
      {"HTTP://example.com", true},
      {"https://sub.example-site.org:8443/a/b?x=1&y=2#top", true},
      {"https://example.com?x=1", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"ftp://example.com", false},
      {"https://", false},
      {"https://:80/", false},
      {"https://example.com:/", false},
      {"https://exa mple.com", false},
      {"https://example.com/a b", false},
      {"https://example.com/\"; rm -rf ~", false},
      {"https://example.com/\n", false},
      {"https://user@example.com", false},
      {"example.com", false},
      {"", false},
  };
  for (const Row& row : rows) EXPECT_EQ(engine::IsWebAddress(row.url), row.opens) << row.url;
  // 2120 characters, each of an accepted kind, so the length is the one thing left to refuse.
  EXPECT_FALSE(engine::IsWebAddress("https://example.com/" + std::string(2100, 'a')));
}

TEST(AppSettingsTest, ARefusedAddressIsLoggedAndNeverHandedOn) {
  engine::RecordingAppSettingsService app;
  engine::LogCapture cap;
  EXPECT_TRUE(app.OpenURL("https://example.com/privacy"));
  EXPECT_FALSE(app.OpenURL("file:///etc/passwd\x1b[2J"));
  EXPECT_EQ(app.openedUrls, (std::vector<std::string>{"https://example.com/privacy"}));
  ASSERT_EQ(cap.Errors().size(), 1u);
  // The escape byte has to come out as the four visible characters \x1b, so the log cannot send a
  // control sequence to a terminal.
  EXPECT_NE(cap.Errors()[0].find("file:///etc/passwd\\x1b[2J"), std::string::npos) << cap.Errors()[0];
}

TEST(AppSettingsTest, AShippedPageOpensAsAFileAddressWithNothingButItsPath) {
  EXPECT_EQ(engine::FileAddress("/opt/game/assets/legal/privacy.html"), "file:///opt/game/assets/legal/privacy.html");
  // Slashes, letters and the dot stay; the other characters become hex codes, as a space becomes
  // %20 and a semicolon %3B.
  EXPECT_EQ(engine::FileAddress("/home/a b/it's \"x\";$(y).html"), "file:///home/a%20b/it%27s%20%22x%22%3B%24%28y%29.html");
  engine::RecordingAppSettingsService app;
  engine::LogCapture cap;
  EXPECT_FALSE(app.OpenLocalPage("/no/such/page.html"));
  EXPECT_TRUE(app.openedUrls.empty());
  EXPECT_EQ(cap.Errors().size(), 1u);
}

}  // namespace
