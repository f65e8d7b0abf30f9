/*
 * Checks that DefaultDataDir uses an absolute XDG_DATA_HOME and otherwise falls back to
 * .local/share under HOME.
 */
#include "engine/services/data_dir.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

namespace {

// Sets or clears an environment variable for one scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : m_Name(name) {
    // Copied before the change, because setenv or unsetenv may invalidate the pointer getenv
    // returned.
    if (const char* old = ::getenv(name)) m_Old = old;
    if (value) ::setenv(name, value, 1);
    else ::unsetenv(name);
  }
  ~ScopedEnv() {
    if (m_Old) ::setenv(m_Name, m_Old->c_str(), 1);
    else ::unsetenv(m_Name);
  }

 private:
  // Only the pointer is kept, so the name must outlive this object; the string literals used here
  // do.
  const char* m_Name;
  std::optional<std::string> m_Old;
};

TEST(DataDirTest, FollowsXdgDataHomeElseHome) {
  struct Case {
    const char* xdg;
    const char* expected;
  };
  const Case cases[] = {
      {"/data/xdg", "/data/xdg/piggyback-payday"},
      {"relative/xdg", "/home/ada/.local/share/piggyback-payday"},  // not absolute: ignored
      {"", "/home/ada/.local/share/piggyback-payday"},
      {nullptr, "/home/ada/.local/share/piggyback-payday"},
  };
  ScopedEnv home("HOME", "/home/ada");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xdg ? c.xdg : "(unset)");
    // Restored at the end of each pass, so no case sees the previous one's value.
    ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
    EXPECT_EQ(engine::DefaultDataDir(), std::filesystem::path(c.expected));
  }
}

}  // namespace
