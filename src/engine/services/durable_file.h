#pragma once
// Small file steps for stores that must survive a crash or a power cut: whole-file reads with a
// size cap, writes that reach the disk before they return, renames, links and folder syncs.
//
// They go through a FileSystem, so that tests can put a simulated disk in its place (one that
// loses power at a chosen moment and keeps only what was synced); RealFileSystem() is POSIX.
// None of them throws; a failure comes back as false plus one sentence in `problem`
// ("No space left on device") for the caller's log line, which names the file. A FileSystem
// may be used from any one thread at a time.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

enum class ReadStatus { Ok, NotFound, Failed };

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Reads the whole file into `out`. A file larger than `maxBytes` fails without being read.
  [[nodiscard]] virtual ReadStatus ReadWholeFile(const std::filesystem::path& file, std::size_t maxBytes,
                                                 std::string& out, std::string& problem) = 0;
  // Creates or truncates `file`, writes `bytes`, fsyncs and closes it.
  [[nodiscard]] virtual bool WriteAndSync(const std::filesystem::path& file, std::string_view bytes,
                                          std::string& problem) = 0;
  // rename(2): atomically replaces `to` (same folder) with `from`.
  [[nodiscard]] virtual bool RenameFile(const std::filesystem::path& from, const std::filesystem::path& to,
                                        std::string& problem) = 0;
  // link(2): `link` becomes a second name of `file`. False where the filesystem has no hard links.
  [[nodiscard]] virtual bool LinkFile(const std::filesystem::path& file, const std::filesystem::path& link,
                                      std::string& problem) = 0;
  // unlink(2); a missing file counts as removed.
  [[nodiscard]] virtual bool RemoveFile(const std::filesystem::path& file, std::string& problem) = 0;
  // fsyncs a folder so that renames and links inside it are on the disk.
  [[nodiscard]] virtual bool SyncDir(const std::filesystem::path& dir, std::string& problem) = 0;
  // Creates `dir` and its missing parents; `created` tells whether `dir` itself was made.
  [[nodiscard]] virtual bool CreateDirectories(const std::filesystem::path& dir, bool& created,
                                               std::string& problem) = 0;
};

// The POSIX file system of the process.
[[nodiscard]] FileSystem& RealFileSystem();

// The same steps on the real file system.
[[nodiscard]] ReadStatus ReadWholeFile(const std::filesystem::path& file, std::size_t maxBytes, std::string& out,
                                       std::string& problem);
[[nodiscard]] bool WriteAndSync(const std::filesystem::path& file, std::string_view bytes, std::string& problem);
[[nodiscard]] bool RenameFile(const std::filesystem::path& from, const std::filesystem::path& to,
                              std::string& problem);
[[nodiscard]] bool SyncDir(const std::filesystem::path& dir, std::string& problem);

// Writes `bytes` as `file` through the temporary `file` + ".tmp" and a rename, then syncs the
// folder: after a crash or a power cut at any moment `file` holds either its old contents or the
// new ones, never a mixture.
[[nodiscard]] bool WriteFileAtomic(FileSystem& fs, const std::filesystem::path& file, std::string_view bytes,
                                   std::string& problem);
[[nodiscard]] inline bool WriteFileAtomic(const std::filesystem::path& file, std::string_view bytes,
                                          std::string& problem) {
  return WriteFileAtomic(RealFileSystem(), file, bytes, problem);
}

// Makes `copy` hold the current contents of `original` (whose bytes the caller has just read and
// passes as `bytes`) without writing them again when the filesystem allows a hard link, and with
// WriteFileAtomic otherwise. `copy` is replaced as a whole or not at all. The caller syncs the
// folder afterwards (a hard link is a folder entry only).
[[nodiscard]] bool PreserveCopy(FileSystem& fs, const std::filesystem::path& original,
                                const std::filesystem::path& copy, std::string_view bytes, std::string& problem);

}  // namespace engine
