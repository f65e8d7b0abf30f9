#pragma once
// A durable local event log: an append-only file of JSON lines, one object per event, in the
// user's data folder. It is the embedded backend of the analytics and social services, standing
// in for a remote collector: the events stay on the device, readable by tools and tests.
//
// Appends are kept in memory and written in small batches (every kBatchSize events, at Flush()
// and on destruction), each with one append on the calling thread. A batch that cannot be written
// is cut off again (the file keeps only whole lines) and stays pending for the next flush.
//
// What survives, and when:
// * A kill of the process at any moment loses only the events not yet written (at most the
//   kBatchSize - 1 pending ones): a batch is in the kernel's hands once its append returns.
// * A power cut loses nothing that an explicit Flush() (or the destructor) covered: it returns
//   only once everything written so far is synced to the disk. The sync of an automatic batch
//   (the one Append() writes when a batch fills) runs on the log's sync thread, so play never
//   waits for the disk; such a batch survives a power cut once that sync is done, normally
//   within milliseconds, with no promise before the next Flush() returns.
// A failed sync is reported with one error line by the next Append() or Flush().
//
// A crash in the middle of a write can still leave a torn last line: Read() skips it, and the
// next log opened on the file cuts it off before appending, so new events never share a line
// with it.
//
// The file is kept within Limits: when a flush takes it past either, the oldest events are
// dropped (the file is rewritten atomically with the newest three quarters of each limit), and
// its first line counts every event dropped so far: {"service":"event_log","dropped":N}. Read()
// reports that count apart from the events. Everything but the sync itself runs on the main
// thread. Where the platform has no threads (the browser build), every batch is synced where it
// is written.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace engine {

class EventLog {
 public:
  static constexpr size_t kBatchSize = 8;
  // Pending events beyond this (a disk that refuses every write) are dropped, oldest first,
  // with one error line, so memory stays bounded.
  static constexpr size_t kMaxPending = 4096;
  // Read() refuses files larger than this.
  static constexpr size_t kMaxReadBytes = 64u << 20;

  struct Limits {
    size_t maxEvents = 10000;
    size_t maxBytes = 2u << 20;
  };

  explicit EventLog(std::filesystem::path file) : EventLog(std::move(file), Limits{}) {}
  EventLog(std::filesystem::path file, Limits limits);
  ~EventLog();
  EventLog(const EventLog&) = delete;
  EventLog& operator=(const EventLog&) = delete;

  // Queues one event: `jsonObject` is a JSON object on one line (a newline inside becomes a
  // space). The first append opens the file, so that start-up rather than play pays for it.
  void Append(std::string_view jsonObject);
  // Writes the pending events and waits until everything written is synced to the disk.
  // Returns false (with one error line naming the file) when the write failed; the events then
  // stay pending. A failed sync is logged but still returns true: the events are written.
  bool Flush();

  // Replaces fdatasync (for tests: a sync that blocks, or fails). Called on the sync thread with
  // the log's descriptor; returns 0 or -1 with errno set. Set before the first Append().
  void SyncWith(std::function<int(int fd)> sync) { m_Sync = std::move(sync); }

  [[nodiscard]] size_t PendingCount() const { return m_PendingCount; }
  [[nodiscard]] const std::filesystem::path& File() const { return m_File; }

  struct Contents {
    std::vector<std::string> events;  // the lines that hold a JSON object, in file order
    size_t skippedLines = 0;          // damaged lines left out (each logged), torn last line included
    bool tornLastLine = false;        // the file ended inside a line
    uint64_t dropped = 0;             // events dropped, oldest first, to keep the file within its limits
  };
  // Reads a log file. A missing file reads as empty. A damaged line in the middle is skipped with
  // one error line naming the file and the line number; a torn last line is skipped quietly.
  [[nodiscard]] static Contents Read(const std::filesystem::path& file);

 private:
  bool OpenForAppend();
  bool WritePending();
  bool WriteBatch(const std::string& bytes);
  void KeepWithinLimits();
  bool Compact(std::string& problem);
  void CloseFile();
  // Sync thread: hand it what has been written so far, or wait until it has synced all of it.
  void StartSyncer();
  void RequestSync();
  void WaitSynced();
  void ReportSyncFailure();
  void SyncLoop();

  std::filesystem::path m_File;
  Limits m_Limits;
  size_t m_FileEvents = 0;  // lines in the file, the dropped-count line included
  size_t m_FileBytes = 0;
  // The pending events as the file will hold them, each line ending in a newline; kept for
  // its storage, so that queueing and writing a batch take no memory.
  static constexpr size_t kPendingRoom = 8192;  // bytes
  std::string m_Pending;
  size_t m_PendingCount = 0;
  bool m_OpenTried = false;  // the first append has tried to open the file
  int m_Fd = -1;
  bool m_DropReported = false;

  std::function<int(int)> m_Sync;  // fdatasync unless a test replaced it
  std::thread m_Syncer;             // started when the file opens; none where threads cannot be had
  std::mutex m_SyncMutex;           // guards the members below
  std::condition_variable m_SyncWake;  // a request or the stop
  std::condition_variable m_SyncDone;  // the sync thread finished a sync
  uint64_t m_SyncRequested = 0;  // batches written, as handed to the sync thread
  uint64_t m_SyncedUpTo = 0;     // of those, synced (or failed to sync)
  int m_SyncFd = -1;             // the descriptor to sync; closed only while the sync thread is idle
  int m_SyncErrno = 0;           // the first failure since the last report, 0 for none
  bool m_SyncStop = false;
};

}  // namespace engine
