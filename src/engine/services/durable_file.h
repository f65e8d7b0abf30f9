#pragma once
// Small POSIX file steps for stores that must survive a crash or a power cut: whole-file reads
// with a size cap, writes that reach the disk before they return, renames and folder syncs.
// None of them throws; a failure comes back as false plus one sentence in `problem`
// ("No space left on device") for the caller's log line, which names the file.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

enum class ReadStatus { Ok, NotFound, Failed };

// Reads the whole file into `out`. A file larger than `maxBytes` fails without being read.
[[nodiscard]] ReadStatus ReadWholeFile(const std::filesystem::path& file, std::size_t maxBytes, std::string& out,
                                       std::string& problem);

// Creates or truncates `file`, writes `bytes`, fsyncs and closes it.
[[nodiscard]] bool WriteAndSync(const std::filesystem::path& file, std::string_view bytes, std::string& problem);

// rename(2): atomically replaces `to` (same folder) with `from`.
[[nodiscard]] bool RenameFile(const std::filesystem::path& from, const std::filesystem::path& to,
                              std::string& problem);

// fsyncs a folder so that renames and links inside it are on the disk.
[[nodiscard]] bool SyncDir(const std::filesystem::path& dir, std::string& problem);

// Writes `bytes` as `file` through the temporary `file` + ".tmp" and a rename: after a crash at any
// moment `file` holds either its old contents or the new ones, never a mixture.
[[nodiscard]] bool WriteFileAtomic(const std::filesystem::path& file, std::string_view bytes, std::string& problem);

// Makes `copy` hold the current contents of `original` (whose bytes the caller has just read and
// passes as `bytes`) without writing them again when the filesystem allows a hard link, and with
// WriteFileAtomic otherwise. `copy` is replaced as a whole or not at all. The caller syncs the
// folder afterwards (a hard link is a folder entry only).
[[nodiscard]] bool PreserveCopy(const std::filesystem::path& original, const std::filesystem::path& copy,
                                std::string_view bytes, std::string& problem);

}  // namespace engine
