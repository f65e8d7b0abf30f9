#pragma once
// A durable local event log: an append-only file of JSON lines, one object per event, in the
// user's data folder. It is the embedded backend of the analytics and social services, standing
// in for a remote collector: the events stay on the device, readable by tools and tests.
//
// Appends are kept in memory and written in small batches (every kBatchSize events, at Flush()
// and on destruction); each batch is written with one append and synced before Flush() returns,
// so a crash loses at most the events not yet flushed. A batch that cannot be written is cut off
// again (the file keeps only whole lines) and stays pending for the next flush. A crash in the
// middle of a write can still leave a torn last line: Read() skips it, and the next log opened
// on the file cuts it off before appending, so new events never share a line with it.
//
// The file is kept within Limits: when a flush takes it past either, the oldest events are
// dropped (the file is rewritten atomically with the newest three quarters of each limit), and
// its first line counts every event dropped so far: {"service":"event_log","dropped":N}. Read()
// reports that count apart from the events. Main thread only.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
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
  // Writes the pending events. Returns false (with one error line naming the file) when the
  // write failed; the events then stay pending.
  bool Flush();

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
  bool WriteBatch(const std::string& bytes);
  void KeepWithinLimits();
  bool Compact(std::string& problem);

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
};

}  // namespace engine
