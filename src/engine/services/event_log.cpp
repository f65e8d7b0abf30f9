#include "engine/services/event_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>
#include <nlohmann/json.hpp>
#include <system_error>

#include "engine/core/log.h"
#include "engine/services/durable_file.h"

namespace engine {
namespace {

// The browser build has no threads: its batches are synced where they are written.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
constexpr bool kSyncThread = false;
#else
constexpr bool kSyncThread = true;
#endif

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

// Offsets of the starts of the lines in the file's first `size` bytes (which end on a newline).
bool LineStarts(int fd, off_t size, std::vector<off_t>& starts, std::string& problem) {
  starts.clear();
  char buf[16384];
  bool lineStarts = true;
  for (off_t at = 0; at < size;) {
    const ssize_t n = ::pread(fd, buf, static_cast<size_t>(std::min<off_t>(size - at, sizeof buf)), at);
    if (n <= 0) {
      problem = n < 0 ? ErrnoText() : "the file ended early";
      return false;
    }
    for (ssize_t i = 0; i < n; ++i) {
      if (lineStarts) starts.push_back(at + i);
      lineStarts = buf[i] == '\n';
    }
    at += n;
  }
  return true;
}

// The lines in the file's first `size` bytes (which end on a newline).
bool CountLines(int fd, off_t size, size_t& lines, std::string& problem) {
  lines = 0;
  char buf[16384];
  for (off_t at = 0; at < size;) {
    const ssize_t n = ::pread(fd, buf, static_cast<size_t>(std::min<off_t>(size - at, sizeof buf)), at);
    if (n <= 0) {
      problem = n < 0 ? ErrnoText() : "the file ended early";
      return false;
    }
    lines += static_cast<size_t>(std::count(buf, buf + n, '\n'));
    at += n;
  }
  return true;
}

constexpr std::string_view kDroppedService = "event_log";

std::string DroppedLine(uint64_t dropped) {
  return nlohmann::json{{"service", kDroppedService}, {"dropped", dropped}}.dump();
}

// The count of a {"service":"event_log","dropped":N} line, or none for any other line.
std::optional<uint64_t> DroppedCount(std::string_view line) {
  const auto j = nlohmann::json::parse(line, nullptr, false);
  if (!j.is_object() || j.value("service", std::string()) != kDroppedService) return std::nullopt;
  const auto it = j.find("dropped");
  if (it == j.end() || !it->is_number_unsigned()) return std::nullopt;
  return it->get<uint64_t>();
}

}  // namespace

EventLog::EventLog(std::filesystem::path file, Limits limits)
    : m_File(std::move(file)), m_Limits(limits), m_Sync([](int fd) { return ::fdatasync(fd); }) {
  m_Pending.reserve(kPendingRoom);
}

EventLog::~EventLog() {
  Flush();
  if (m_Syncer.joinable()) {
    {
      std::lock_guard lock(m_SyncMutex);
      m_SyncStop = true;
    }
    m_SyncWake.notify_one();
    m_Syncer.join();
  }
  if (m_Fd >= 0) ::close(m_Fd);
}

void EventLog::Append(std::string_view jsonObject) {
  if (!m_OpenTried) {
    m_OpenTried = true;
    (void)OpenForAppend();  // a failure is reported; each flush tries again
  }
  const size_t from = m_Pending.size();
  m_Pending.append(jsonObject);
  for (size_t i = from; i < m_Pending.size(); ++i)
    if (m_Pending[i] == '\n' || m_Pending[i] == '\r') m_Pending[i] = ' ';  // one event, one line, whatever the caller built
  m_Pending.push_back('\n');
  ++m_PendingCount;
  if (m_PendingCount > kMaxPending) {
    m_Pending.erase(0, m_Pending.find('\n') + 1);
    --m_PendingCount;
    if (!m_DropReported)
      Log::Errorf("{}: the event log cannot be written; the oldest unsaved events are being dropped", m_File.string());
    m_DropReported = true;
  }
  if (m_PendingCount >= kBatchSize) {
    (void)WritePending();  // a failure is reported; the events stay pending
    ReportSyncFailure();
  }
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
  size_t lines = 0;
  if (!CountLines(fd, whole, lines, problem)) {
    Log::Errorf("{}: cannot read the event log: {}", m_File.string(), problem);
    ::close(fd);
    return false;
  }
  m_Fd = fd;
  m_FileEvents = lines;
  m_FileBytes = static_cast<size_t>(whole);
  StartSyncer();
  return true;
}

void EventLog::CloseFile() {
  WaitSynced();  // the sync thread may be inside a sync of this descriptor
  ::close(m_Fd);
  m_Fd = -1;
}

void EventLog::StartSyncer() {
  if (!kSyncThread || m_Syncer.joinable()) return;
  try {
    m_Syncer = std::thread([this] { SyncLoop(); });  // waits for a request
  } catch (const std::system_error&) {
    // No thread to be had (the process is at its limit): batches are synced where written.
  }
}

void EventLog::RequestSync() {
  if (!m_Syncer.joinable()) {
    if (m_Sync(m_Fd) != 0 && m_SyncErrno == 0) m_SyncErrno = errno != 0 ? errno : EIO;
    return;
  }
  {
    std::lock_guard lock(m_SyncMutex);
    ++m_SyncRequested;
    m_SyncFd = m_Fd;
  }
  m_SyncWake.notify_one();
}

void EventLog::WaitSynced() {
  if (!m_Syncer.joinable()) return;
  std::unique_lock lock(m_SyncMutex);
  m_SyncDone.wait(lock, [&] { return m_SyncedUpTo == m_SyncRequested; });
}

void EventLog::ReportSyncFailure() {
  int error = 0;
  {
    std::lock_guard lock(m_SyncMutex);
    std::swap(error, m_SyncErrno);
  }
  if (error != 0) Log::Errorf("{}: the event log may not be on the disk yet: {}", m_File.string(), std::strerror(error));
}

// One sync covers every batch written before it starts, so requests that queue up while a sync
// runs are served by the next one. It stops only once everything requested is synced.
void EventLog::SyncLoop() {
  std::unique_lock lock(m_SyncMutex);
  for (;;) {
    m_SyncWake.wait(lock, [&] { return m_SyncStop || m_SyncedUpTo != m_SyncRequested; });
    if (m_SyncedUpTo == m_SyncRequested) return;  // stopped, nothing left
    const uint64_t upTo = m_SyncRequested;
    const int fd = m_SyncFd;
    lock.unlock();
    const int error = m_Sync(fd) != 0 ? (errno != 0 ? errno : EIO) : 0;
    lock.lock();
    m_SyncedUpTo = upTo;
    if (error != 0 && m_SyncErrno == 0) m_SyncErrno = error;
    m_SyncDone.notify_all();
  }
}

void EventLog::KeepWithinLimits() {
  if (m_FileEvents <= m_Limits.maxEvents && m_FileBytes <= m_Limits.maxBytes) return;
  std::string problem;
  if (!Compact(problem))
    Log::Errorf("{}: the event log is past its limit of {} events or {} bytes and could not be cut: {}", m_File.string(),
                m_Limits.maxEvents, m_Limits.maxBytes, problem);
}

// Rewrites the file with its newest events within three quarters of each limit, so that cutting
// happens once every many flushes, not at each.
bool EventLog::Compact(std::string& problem) {
  std::vector<off_t> starts;
  if (!LineStarts(m_Fd, static_cast<off_t>(m_FileBytes), starts, problem)) return false;
  const auto lineAt = [&](size_t i, size_t maxBytes, std::string& out) {
    const off_t end = i + 1 < starts.size() ? starts[i + 1] : static_cast<off_t>(m_FileBytes);
    out.resize(static_cast<size_t>(std::min<off_t>(end - starts[i], static_cast<off_t>(maxBytes))));
    return ::pread(m_Fd, out.data(), out.size(), starts[i]) == static_cast<ssize_t>(out.size());
  };
  uint64_t dropped = 0;
  size_t first = 0;
  std::string line;
  if (!starts.empty() && lineAt(0, 256, line)) {
    if (!line.empty() && line.back() == '\n') line.pop_back();
    if (const auto count = DroppedCount(line)) dropped = *count, first = 1;
  }
  const size_t keepEvents = m_Limits.maxEvents * 3 / 4, keepBytes = m_Limits.maxBytes * 3 / 4;
  size_t from = std::max(first, starts.size() > keepEvents ? starts.size() - keepEvents : size_t{0});
  while (from < starts.size() && m_FileBytes - static_cast<size_t>(starts[from]) > keepBytes) ++from;
  const uint64_t droppedNow = from - first;
  std::string bytes = DroppedLine(dropped + droppedNow) + "\n";
  const size_t keptFrom = bytes.size();
  if (from < starts.size()) {
    bytes.resize(keptFrom + m_FileBytes - static_cast<size_t>(starts[from]));
    const size_t want = bytes.size() - keptFrom;
    if (::pread(m_Fd, bytes.data() + keptFrom, want, starts[from]) != static_cast<ssize_t>(want)) {
      problem = ErrnoText();
      return false;
    }
  }
  if (!WriteFileAtomic(m_File, bytes, problem)) return false;
  CloseFile();
  Log::Infof("{}: the event log passed its limit of {} events or {} bytes; its oldest {} events were dropped ({} in all)",
             m_File.string(), m_Limits.maxEvents, m_Limits.maxBytes, droppedNow, dropped + droppedNow);
  return OpenForAppend();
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
      if (::ftruncate(m_Fd, st.st_size) != 0) CloseFile();  // reopening cuts the partial line
      return false;
    }
    done += static_cast<size_t>(n);
  }
  RequestSync();
  return true;
}

bool EventLog::Flush() {
  const bool written = WritePending();
  WaitSynced();
  ReportSyncFailure();
  return written;
}

bool EventLog::WritePending() {
  if (m_PendingCount == 0) return true;
  if (!OpenForAppend()) return false;
  if (!WriteBatch(m_Pending)) return false;
  m_FileEvents += m_PendingCount;
  m_FileBytes += m_Pending.size();
  m_Pending.clear();
  m_PendingCount = 0;
  m_DropReported = false;
  KeepWithinLimits();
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
    if (lineNo == 1)
      if (const auto dropped = DroppedCount(line)) {
        out.dropped = *dropped;
        continue;
      }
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
