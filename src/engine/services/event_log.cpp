#include "engine/services/event_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>
#include <system_error>

#include "engine/core/log.h"
#include "engine/services/durable_file.h"

namespace engine {
namespace {

std::string ErrnoText() { return std::strerror(errno); }

// Size of `fd`'s file up to and including its last newline (0 when it has none).
bool WholeLinesSize(int fd, off_t& wholeSize, off_t& fileSize, std::string& problem) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    problem = ErrnoText();
    return false;
  }
  fileSize = st.st_size;
  wholeSize = 0;
  char buf[4096];
  off_t end = fileSize;
  while (end > 0) {
    const off_t start = end > static_cast<off_t>(sizeof buf) ? end - static_cast<off_t>(sizeof buf) : 0;
    const ssize_t n = ::pread(fd, buf, static_cast<size_t>(end - start), start);
    if (n < 0) {
      problem = ErrnoText();
      return false;
    }
    for (ssize_t i = n - 1; i >= 0; --i)
      if (buf[i] == '\n') {
        wholeSize = start + i + 1;
        return true;
      }
    end = start;
  }
  return true;
}

}  // namespace

EventLog::EventLog(std::filesystem::path file) : m_File(std::move(file)) {}

EventLog::~EventLog() {
  Flush();
  if (m_Fd >= 0) ::close(m_Fd);
}

void EventLog::Append(std::string jsonObject) {
  for (char& c : jsonObject)
    if (c == '\n' || c == '\r') c = ' ';  // one event, one line, whatever the caller built
  m_Pending.push_back(std::move(jsonObject));
  if (m_Pending.size() > kMaxPending) {
    m_Pending.erase(m_Pending.begin());
    if (!m_DropReported)
      Log::Errorf("{}: the event log cannot be written; the oldest unsaved events are being dropped", m_File.string());
    m_DropReported = true;
  }
  if (m_Pending.size() >= kBatchSize) Flush();
}

bool EventLog::OpenForAppend() {
  if (m_Fd >= 0) return true;
  std::error_code ec;
  if (m_File.has_parent_path()) std::filesystem::create_directories(m_File.parent_path(), ec);
  const int fd = ::open(m_File.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) {
    Log::Errorf("{}: cannot open the event log: {}", m_File.string(), ErrnoText());
    return false;
  }
  off_t whole = 0, size = 0;
  std::string problem;
  if (!WholeLinesSize(fd, whole, size, problem)) {
    Log::Errorf("{}: cannot read the event log: {}", m_File.string(), problem);
    ::close(fd);
    return false;
  }
  if (whole != size) {
    // An earlier run died inside a write: the torn line is no event; cut it so the next one
    // starts on a line of its own.
    if (::ftruncate(fd, whole) != 0) {
      Log::Errorf("{}: cannot cut off a torn last line: {}", m_File.string(), ErrnoText());
      ::close(fd);
      return false;
    }
    Log::Infof("{}: cut off a torn last line of {} bytes left by an interrupted write", m_File.string(), size - whole);
  }
  m_Fd = fd;
  return true;
}

bool EventLog::WriteBatch(const std::string& bytes) {
  struct stat st {};
  if (::fstat(m_Fd, &st) != 0) {
    Log::Errorf("{}: cannot write the event log: {}", m_File.string(), ErrnoText());
    return false;
  }
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(m_Fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      Log::Errorf("{}: cannot write the event log: {}", m_File.string(), n < 0 ? ErrnoText() : "nothing was written");
      // Keep only whole lines: the batch is written again, complete, by a later flush.
      if (::ftruncate(m_Fd, st.st_size) != 0) {
        ::close(m_Fd);
        m_Fd = -1;  // reopening cuts the partial line
      }
      return false;
    }
    done += static_cast<size_t>(n);
  }
  if (::fdatasync(m_Fd) != 0)
    Log::Errorf("{}: the event log may not be on the disk yet: {}", m_File.string(), ErrnoText());
  return true;
}

bool EventLog::Flush() {
  if (m_Pending.empty()) return true;
  if (!OpenForAppend()) return false;
  std::string bytes;
  for (const std::string& e : m_Pending) {
    bytes += e;
    bytes.push_back('\n');
  }
  if (!WriteBatch(bytes)) return false;
  m_Pending.clear();
  m_DropReported = false;
  return true;
}

EventLog::Contents EventLog::Read(const std::filesystem::path& file) {
  Contents out;
  std::string text, problem;
  const ReadStatus status = ReadWholeFile(file, kMaxReadBytes, text, problem);
  if (status == ReadStatus::NotFound) return out;
  if (status == ReadStatus::Failed) {
    Log::Errorf("{}: cannot read the event log: {}", file.string(), problem);
    return out;
  }
  size_t start = 0;
  size_t lineNo = 0;
  while (start < text.size()) {
    ++lineNo;
    const size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      out.tornLastLine = true;
      ++out.skippedLines;
      break;
    }
    std::string line = text.substr(start, end - start);
    start = end + 1;
    const auto j = nlohmann::json::parse(line, nullptr, false);
    if (!j.is_object()) {
      Log::Errorf("{}: line {}: not a JSON object; the line is skipped", file.string(), lineNo);
      ++out.skippedLines;
      continue;
    }
    out.events.push_back(std::move(line));
  }
  return out;
}

}  // namespace engine
