// Started by the preferences crash test, which kills it with SIGKILL at random moments.
//   prefs_crash_child DATA_DIR
// Loads the store in DATA_DIR, then forever: counter + 1, Save(), and only after Save() has
// returned true prints the saved value on its own line (flushed). A printed value is therefore
// one the store has promised to keep. Exits 3 when a save fails; stops by itself after a while
// (or on SIGPIPE when the test goes away) so a lost child cannot run on.
#include <chrono>
#include <cstdio>
#include <string>

#include "engine/core/log.h"
#include "engine/services/data_dir.h"
#include "engine/services/prefs_store.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: prefs_crash_child DATA_DIR\n");
    return 2;
  }
  engine::Log::SetEcho(true);
  engine::PrefsStore store(engine::PrefsFilePath(argv[1]));
  int counter = store.GetInt("counter", 0);
  const auto stopAt = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < stopAt) {
    ++counter;
    store.SetInt("counter", counter);
    // Files of changing size, several pages long, so kills land inside writes of every length.
    store.SetString("filler", std::string(4000 + (counter * 977) % 12000, static_cast<char>('a' + counter % 26)));
    if (!store.Save()) return 3;
    std::printf("%d\n", counter);
    std::fflush(stdout);
  }
  return 0;
}
