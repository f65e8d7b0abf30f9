// Prints what the preferences store of a data folder holds, without writing anything: the crash
// campaign and the soak scripts check the saved game with it.
//   prefs_dump DATA_DIR
// Output, one line: origin=<file|nofile|backup|reset> coins=<n> level=<n>. Load problems go to
// stderr as the store logs them. Exit status 0 when the file itself was good (or there is none
// yet), 3 when the store had to fall back to the backup or to nothing.
#include <cstdio>

#include "engine/core/log.h"
#include "engine/services/data_dir.h"
#include "engine/services/prefs_store.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: prefs_dump DATA_DIR\n");
    return 2;
  }
  engine::Log::SetEcho(true);
  const engine::PrefsStore store(engine::PrefsFilePath(argv[1]));
  const char* origin = "file";
  switch (store.Origin()) {
    case engine::PrefsOrigin::MemoryOnly:
    case engine::PrefsOrigin::File: origin = "file"; break;
    case engine::PrefsOrigin::NoFile: origin = "nofile"; break;
    case engine::PrefsOrigin::Backup: origin = "backup"; break;
    case engine::PrefsOrigin::Reset: origin = "reset"; break;
  }
  std::printf("origin=%s coins=%d level=%d\n", origin, store.GetInt("CoinCountKey", 0), store.GetInt("CurrentLevelKey", 1));
  const bool good = store.Origin() == engine::PrefsOrigin::File || store.Origin() == engine::PrefsOrigin::NoFile;
  return good ? 0 : 3;
}
