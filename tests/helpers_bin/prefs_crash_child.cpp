// Started by the preferences crash test, which kills it with SIGKILL at random moments.
//   prefs_crash_child DATA_DIR [background]
// Loads the store in DATA_DIR, then forever: counter + 1 and a save. With Save(), it prints the
// value on its own line once Save() has returned true. With "background" it hands each value to
// the store's writer (printing "h N" first) and prints the value of every write the writer
// reports finished. A printed value is therefore one the store has promised to keep; an "h" line
// bounds what the disk may hold. Every line is flushed. Exits 3 when a save fails; stops by
// itself after a while (or on SIGPIPE when the test goes away) so a lost child cannot run on.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/services/data_dir.h"
#include "engine/services/prefs_store.h"

namespace {

void Stage(engine::PrefsStore& store, int counter) {
  store.SetInt("counter", counter);
  // Files of changing size, several pages long, so kills land inside writes of every length.
  store.SetString("filler", std::string(4000 + (counter * 977) % 12000, static_cast<char>('a' + counter % 26)));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3 || (argc == 3 && std::strcmp(argv[2], "background") != 0)) {
    std::fprintf(stderr, "usage: prefs_crash_child DATA_DIR [background]\n");
    return 2;
  }
  const bool background = argc == 3;
  engine::Log::SetEcho(true);
  engine::PrefsStore store(engine::PrefsFilePath(argv[1]));
  int counter = store.GetInt("counter", 0);
  std::map<uint64_t, int> counterOf;
  std::vector<engine::FinishedSave> finished;
  const auto stopAt = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < stopAt) {
    Stage(store, ++counter);
    if (!background) {
      if (!store.Save()) return 3;
      std::printf("%d\n", counter);
      std::fflush(stdout);
      continue;
    }
    std::printf("h %d\n", counter);
    std::fflush(stdout);
    counterOf[store.SaveInBackground()] = counter;
    store.TakeFinished(finished);
    for (const engine::FinishedSave& f : finished) {
      if (!f.ok) return 3;
      std::printf("%d\n", counterOf[f.generation]);
    }
    std::fflush(stdout);
  }
  return 0;
}
