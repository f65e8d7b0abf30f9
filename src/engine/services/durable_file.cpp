/*
 * Reads and replaces whole files so that a crash during a save leaves either the old or the new
 * content under the real name. The Posix functions do the system calls and describe a failure in
 * `problem`; PosixFileSystem offers them through the FileSystem interface. WriteFileAtomic and
 * PreserveCopy are built on that interface alone, so another implementation can stand in. Their
 * safety rests on order: sync the temporary file, rename it, then sync the folder.
 */
#include "engine/services/durable_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {
namespace {

// Call this straight after the failing step, since later library calls may overwrite errno.
std::string ErrnoText(const char* step) { return std::string(step) + ": " + std::strerror(errno); }

// Closes the descriptor when the scope ends, unless Release() took it back.
class Fd {
 public:
  explicit Fd(int fd) : m_Fd(fd) {}
  ~Fd() {
    if (m_Fd >= 0) ::close(m_Fd);
  }
  // A copy would close the same descriptor twice, possibly hitting an unrelated file that had been
  // given the number since.
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  [[nodiscard]] int Get() const { return m_Fd; }
  // Leaves -1 behind so the destructor does nothing; the caller must close the descriptor and can
  // check the result.
  int Release() {
    int fd = m_Fd;
    m_Fd = -1;
    return fd;
  }

 private:
  int m_Fd;
};

// write() may take only part of the data: if 6 of 10 bytes go out, the view shrinks to the last 4
// and the loop goes round again.
bool WriteAll(int fd, std::string_view bytes, std::string& problem) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      // A signal arrived before anything was written, so the same bytes are tried again.
      if (errno == EINTR) continue;
      problem = ErrnoText("write failed");
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}


ReadStatus PosixReadWholeFile(const std::filesystem::path& file, std::size_t maxBytes, std::string& out,
                              std::string& problem) {
  Fd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.Get() < 0) {
    // A missing file is an ordinary outcome with its own status, and `problem` is left untouched.
    if (errno == ENOENT) return ReadStatus::NotFound;
    problem = ErrnoText("cannot be opened");
    return ReadStatus::Failed;
  }
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0) {
    problem = ErrnoText("cannot be examined");
    return ReadStatus::Failed;
  }
  // Opening a folder read-only succeeds, so the type has to be checked. Asking the descriptor
  // rather than the path examines the very file that will be read.
  if (!S_ISREG(st.st_mode)) {
    problem = "is not a regular file";
    return ReadStatus::Failed;
  }
  if (static_cast<std::size_t>(st.st_size) > maxBytes) {
    problem = "is " + std::to_string(st.st_size) + " bytes, more than the " + std::to_string(maxBytes) +
              " bytes allowed";
    return ReadStatus::Failed;
  }
  // Failures before this point leave `out` as it was; a failure during the read leaves the part
  // read so far.
  out.clear();
  char buffer[16384];
  for (;;) {
    ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      problem = ErrnoText("read failed");
      return ReadStatus::Failed;
    }
    if (n == 0) return ReadStatus::Ok;
    // The file can grow after its size was checked, so the limit is applied to each block as well.
    // Exactly `maxBytes` is still accepted.
    if (out.size() + static_cast<std::size_t>(n) > maxBytes) {
      problem = "grew past the " + std::to_string(maxBytes) + " bytes allowed while being read";
      return ReadStatus::Failed;
    }
    out.append(buffer, static_cast<std::size_t>(n));
  }
}

bool PosixWriteAndSync(const std::filesystem::path& file, std::string_view bytes, std::string& problem) {
  Fd fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (fd.Get() < 0) {
    problem = ErrnoText("cannot create the temporary file");
    return false;
  }
  if (!WriteAll(fd.Get(), bytes, problem)) return false;
  // The content must be on disk before a rename exposes it, or a crash could leave the final name
  // on an empty or partial file.
  if (::fsync(fd.Get()) != 0) {
    problem = ErrnoText("fsync failed");
    return false;
  }
  // close() can report a deferred write error (NFS, quota): it counts.
  if (::close(fd.Release()) != 0) {
    problem = ErrnoText("close failed");
    return false;
  }
  return true;
}

bool PosixRenameFile(const std::filesystem::path& from, const std::filesystem::path& to, std::string& problem) {
  // rename() replaces an existing target in one step, but both paths must be on the same
  // filesystem.
  if (::rename(from.c_str(), to.c_str()) == 0) return true;
  problem = ErrnoText("rename failed");
  return false;
}

bool PosixSyncDir(const std::filesystem::path& dir, std::string& problem) {
  // A bare file name has an empty parent path, which stands for the working directory. The
  // reference keeps the temporary path alive to the end of the function.
  const std::filesystem::path& target = dir.empty() ? std::filesystem::path(".") : dir;
  Fd fd(::open(target.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.Get() < 0) {
    problem = ErrnoText("cannot open the folder to sync it");
    return false;
  }
  // Some filesystems cannot fsync a folder (EINVAL); their renames are as durable as they get.
  if (::fsync(fd.Get()) != 0 && errno != EINVAL) {
    problem = ErrnoText("fsync of the folder failed");
    return false;
  }
  return true;
}


class PosixFileSystem final : public FileSystem {
 public:
  ReadStatus ReadWholeFile(const std::filesystem::path& file, std::size_t maxBytes, std::string& out,
                           std::string& problem) override {
    return PosixReadWholeFile(file, maxBytes, out, problem);
  }
  bool WriteAndSync(const std::filesystem::path& file, std::string_view bytes, std::string& problem) override {
    return PosixWriteAndSync(file, bytes, problem);
  }
  bool RenameFile(const std::filesystem::path& from, const std::filesystem::path& to, std::string& problem) override {
    return PosixRenameFile(from, to, problem);
  }
  bool LinkFile(const std::filesystem::path& file, const std::filesystem::path& link, std::string& problem) override {
    // link() fails when the new name already exists, so callers clear it first.
    if (::link(file.c_str(), link.c_str()) == 0) return true;
    problem = ErrnoText("link failed");
    return false;
  }
  bool RemoveFile(const std::filesystem::path& file, std::string& problem) override {
    // A file that is already gone counts as removed, which lets callers clean up without checking.
    if (::unlink(file.c_str()) == 0 || errno == ENOENT) return true;
    problem = ErrnoText("cannot remove the file");
    return false;
  }
  bool SyncDir(const std::filesystem::path& dir, std::string& problem) override { return PosixSyncDir(dir, problem); }
  bool CreateDirectories(const std::filesystem::path& dir, bool& created, std::string& problem) override {
    std::error_code ec;
    // `created` is false without an error when the folder already existed.
    created = std::filesystem::create_directories(dir, ec);
    if (!ec) return true;
    problem = ec.message();
    return false;
  }
};

}  // namespace

FileSystem& RealFileSystem() {
  static PosixFileSystem fs;
  return fs;
}

ReadStatus ReadWholeFile(const std::filesystem::path& file, std::size_t maxBytes, std::string& out,
                         std::string& problem) {
  return PosixReadWholeFile(file, maxBytes, out, problem);
}
bool WriteAndSync(const std::filesystem::path& file, std::string_view bytes, std::string& problem) {
  return PosixWriteAndSync(file, bytes, problem);
}
bool RenameFile(const std::filesystem::path& from, const std::filesystem::path& to, std::string& problem) {
  return PosixRenameFile(from, to, problem);
}
bool SyncDir(const std::filesystem::path& dir, std::string& problem) { return PosixSyncDir(dir, problem); }

bool WriteFileAtomic(FileSystem& fs, const std::filesystem::path& file, std::string_view bytes, std::string& problem) {
  // The suffix is added to the file name, so "prefs.json" is written as "prefs.json.tmp" in the
  // same folder and the rename stays within one filesystem.
  std::filesystem::path temp = file;
  temp += ".tmp";
  std::string ignored;
  if (!fs.WriteAndSync(temp, bytes, problem)) {
    (void)fs.RemoveFile(temp, ignored);
    return false;
  }
  if (!fs.RenameFile(temp, file, problem)) {
    (void)fs.RemoveFile(temp, ignored);
    return false;
  }
  // The rename itself is only durable once the folder is synced. A false result from this step
  // means the new content is already in place but may not survive a power loss.
  return fs.SyncDir(file.parent_path(), problem);
}

bool PreserveCopy(FileSystem& fs, const std::filesystem::path& original, const std::filesystem::path& copy,
                  std::string_view bytes, std::string& problem) {
  // The link goes to a side name first and is renamed over `copy`, so `copy` never goes missing.
  std::filesystem::path side = copy;
  side += ".lnk";
  std::string ignored;
  // A side name left by an interrupted run would make the link fail, so it is cleared first.
  if (!fs.RemoveFile(side, problem)) return false;
  // A hard link shares the original's data, and `bytes` isn't used on this path. The original must
  // later be replaced by rename, as WriteFileAtomic does; writing into it in place would change
  // the copy too.
  if (fs.LinkFile(original, side, ignored)) {
    if (!fs.RenameFile(side, copy, problem)) {
      (void)fs.RemoveFile(side, ignored);
      return false;
    }
    // rename() between two links of one file does nothing and leaves the side name behind.
    (void)fs.RemoveFile(side, ignored);
    return true;
  }
  // Where the link can't be made, for example on a filesystem without hard links, the copy is
  // written out from `bytes`, which should therefore hold the original's content.
  return WriteFileAtomic(fs, copy, bytes, problem);
}

}  // namespace engine
