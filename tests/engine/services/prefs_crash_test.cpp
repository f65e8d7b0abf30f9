// Kills a process that saves the preferences in a loop with SIGKILL at random moments, then checks
// what a relaunch finds. The guarantee pinned here is the strong one: the main file always loads
// cleanly (no fallback to the backup, no error line) and holds the last acknowledged value, or the
// one after it when the kill came between a finished save and its acknowledgement. The backup,
// when present, is always a good file one save behind at most.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <iostream>
#include <random>
#include <string>
#include <vector>
#include <algorithm>

#include "engine/core/log.h"
#include "engine/services/data_dir.h"
#include "engine/services/prefs_format.h"
#include "engine/services/prefs_store.h"
#include "engine/services/temp_dir.h"
#include "test_paths.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const fs::path kChild = fs::path(testutil::BinaryDir()) / "tests" / "prefs_crash_child";

// The saving child, its stdout read line by line. The destructor kills and reaps it.
class SavingChild {
 public:
  SavingChild(const fs::path& dataDir, bool background) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
      m_Problem = std::string("pipe2: ") + std::strerror(errno);
      return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    std::string exe = kChild.string(), dir = dataDir.string(), mode = "background";
    char* argv[] = {exe.data(), dir.data(), background ? mode.data() : nullptr, nullptr};
    const int rc = ::posix_spawn(&m_Pid, exe.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    m_Fd = fds[0];
    if (rc != 0) {
      m_Pid = -1;
      m_Problem = "posix_spawn " + exe + ": " + std::strerror(rc);
    }
  }
  ~SavingChild() {
    if (m_Pid > 0) KillAndReap();
    if (m_Fd >= 0) ::close(m_Fd);
  }
  SavingChild(const SavingChild&) = delete;
  SavingChild& operator=(const SavingChild&) = delete;

  [[nodiscard]] const std::string& Problem() const { return m_Problem; }
  [[nodiscard]] const std::vector<int>& Acks() const { return m_Acks; }
  [[nodiscard]] int LastHanded() const { return m_LastHanded; }
  [[nodiscard]] int Status() const { return m_Status; }

  // Reads acknowledgements until `deadline`, or until `enough` of them arrived.
  void ReadUntil(Clock::time_point deadline, std::size_t enough = SIZE_MAX) {
    while (!m_Eof && m_Acks.size() < enough) {
      const auto left = deadline - Clock::now();
      if (left <= Clock::duration::zero()) return;
      const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
      timespec timeout{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
      pollfd p{m_Fd, POLLIN, 0};
      if (::ppoll(&p, 1, &timeout, nullptr) > 0) ReadOnce();
    }
  }

  void KillAndReap() {
    ::kill(m_Pid, SIGKILL);
    while (!m_Eof) ReadOnce();  // the last lines written before the kill are acknowledgements too
    while (::waitpid(m_Pid, &m_Status, 0) < 0 && errno == EINTR) {
    }
    m_Pid = -1;
  }

 private:
  void ReadOnce() {
    char buffer[4096];
    const ssize_t n = ::read(m_Fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) return;
    if (n <= 0) {
      m_Eof = true;
      return;
    }
    m_Pending.append(buffer, static_cast<std::size_t>(n));
    for (std::size_t end; (end = m_Pending.find('\n')) != std::string::npos; m_Pending.erase(0, end + 1)) {
      const bool handed = m_Pending.compare(0, 2, "h ") == 0;
      const char* begin = m_Pending.data() + (handed ? 2 : 0);
      int value = 0;
      const auto [ptr, ec] = std::from_chars(begin, m_Pending.data() + end, value);
      if (ec != std::errc() || ptr != m_Pending.data() + end) m_Problem = "unexpected output: " + m_Pending.substr(0, end);
      else if (handed) m_LastHanded = value;
      else m_Acks.push_back(value);
    }
  }

  pid_t m_Pid = -1;
  int m_Fd = -1;
  int m_Status = 0;
  bool m_Eof = false;
  std::string m_Pending;
  std::vector<int> m_Acks;
  int m_LastHanded = 0;
  std::string m_Problem;
};

int CounterIn(const fs::path& file) {
  const auto decoded = engine::DecodePrefsFile(testutil::ReadBytes(file));
  if (!decoded.ok) return -1;
  const auto it = decoded.values.find("counter");
  return it == decoded.values.end() ? 0 : std::get<int>(it->second);
}

// Two rounds in four save with Save(), the others through the background writer (whose
// acknowledgements skip the saves a newer one overtook, and may trail the disk by the writes not
// yet reported).
TEST(PrefsCrashTest, SigkillAtAnyMomentKeepsTheLastAcknowledgedSave) {
  ASSERT_TRUE(fs::exists(kChild)) << kChild << " is missing: build the prefs_crash_child target";
  constexpr int kRounds = 40;
  testutil::TempDir dir;
  const fs::path file = engine::PrefsFilePath(dir.Path());
  std::mt19937 rng(20240517);
  std::uniform_int_distribution<int> delayUs(1000, 25000);
  int lastAck = 0, onDisk = 0, unacknowledged = 0, midWrite = 0, acks = 0;

  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const bool background = round % 4 >= 2;
    SavingChild child(dir.Path(), background);
    ASSERT_EQ(child.Problem(), "");
    // Odd rounds are killed in the middle of the save loop; even ones may die while starting.
    if (round % 2 == 1) {
      child.ReadUntil(Clock::now() + std::chrono::seconds(10), 1);
      ASSERT_FALSE(child.Acks().empty()) << "the child acknowledged no save";
    }
    child.ReadUntil(Clock::now() + std::chrono::microseconds(delayUs(rng)));
    child.KillAndReap();
    ASSERT_EQ(child.Problem(), "");
    ASSERT_TRUE(WIFSIGNALED(child.Status()) && WTERMSIG(child.Status()) == SIGKILL)
        << "the child ended by itself, status " << child.Status();
    // What this child last had on disk for sure: its last acknowledgement, else what it started from.
    int base = onDisk;
    for (int ack : child.Acks()) {
      if (background) {
        ASSERT_GT(ack, base) << "acknowledgements go up from the stored value";
        base = ack;
      } else {
        ASSERT_EQ(ack, ++base) << "acknowledgements are consecutive from the stored value";
      }
    }
    if (!child.Acks().empty()) lastAck = base;
    acks += static_cast<int>(child.Acks().size());
    if (fs::exists(fs::path(file.string() + ".tmp"))) ++midWrite;

    engine::LogCapture cap;
    engine::PrefsStore store(file);
    EXPECT_TRUE(cap.Errors().empty()) << cap.Errors().front();
    if (lastAck > 0) {
      EXPECT_EQ(store.Origin(), engine::PrefsOrigin::File);
    }
    onDisk = store.GetInt("counter", 0);
    ASSERT_GE(onDisk, lastAck) << "an acknowledged save was lost";
    ASSERT_GE(onDisk, base) << "the store went back before what the child started from";
    const int bound = background ? std::max(base, child.LastHanded()) : base + 1;
    ASSERT_LE(onDisk, bound) << "the disk holds a value never handed to a save";
    if (onDisk > base) ++unacknowledged;
    if (fs::exists(store.BackupPath())) {
      const int backup = CounterIn(store.BackupPath());
      EXPECT_TRUE(backup <= onDisk && backup >= 0) << "backup holds " << backup << ", file " << onDisk;
      // Save() writes every value, so after one of its writes the backup is one save behind.
      if (!background && !child.Acks().empty()) {
        EXPECT_TRUE(backup == onDisk || backup == onDisk - 1) << "backup " << backup << ", file " << onDisk;
      }
    }
  }
  EXPECT_GE(lastAck, kRounds / 2);
  std::cout << "[ figures  ] " << kRounds << " kills, " << acks << " acknowledged saves, " << unacknowledged
            << " kills between a save and its acknowledgement, " << midWrite << " with a temporary file left\n";
}

}  // namespace
