#pragma once
// A simulated disk for the stores' file steps: one folder in memory, as adversarial as a real disk
// is allowed to be. It keeps, for every file, what was written and what was fsynced, and for the
// folder the names as of its last fsync plus the renames, links and removals since.
//
// CutPowerAfter(n) makes the n-th step from now the last: that step is cut short (a write leaves
// its data written but not synced; any other step does not happen) and fails, as does every step
// after it. Reboot() then brings the disk back the way a power cut may leave it: the folder holds
// its synced names plus a random prefix of the changes made since (metadata reaches the disk in
// order, or not at all), and every file whose data was not synced is torn at a random 512-byte
// sector: what was written up to there survives, followed by nothing or by zeros.
//
// FailWrites() makes every write fail with "No space left on device" (a full or broken disk).
// The hooks let tests slow a write down or see what it writes. Thread-safe.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "engine/services/durable_file.h"

namespace testutil {

class SimFileSystem final : public engine::FileSystem {
 public:
  static constexpr size_t kSector = 512;

  engine::ReadStatus ReadWholeFile(const std::filesystem::path& file, std::size_t maxBytes, std::string& out,
                                   std::string& problem) override;
  bool WriteAndSync(const std::filesystem::path& file, std::string_view bytes, std::string& problem) override;
  bool RenameFile(const std::filesystem::path& from, const std::filesystem::path& to, std::string& problem) override;
  bool LinkFile(const std::filesystem::path& file, const std::filesystem::path& link, std::string& problem) override;
  bool RemoveFile(const std::filesystem::path& file, std::string& problem) override;
  bool SyncDir(const std::filesystem::path& dir, std::string& problem) override;
  bool CreateDirectories(const std::filesystem::path& dir, bool& created, std::string& problem) override;

  // The `steps`-th file step from now (1 = the next) is cut short and the power goes.
  void CutPowerAfter(uint64_t steps);
  [[nodiscard]] bool PowerLost() const;
  // Power back, with what the disk kept (see above); the cut is cleared.
  void Reboot(std::mt19937& rng);
  void FailWrites(bool fail);

  // Called before each write with the file's name and bytes, outside the disk's lock (a test may
  // block or sleep in it).
  std::function<void(const std::string& name, std::string_view bytes)> beforeWrite;

  // What a name holds now, as a read would see it ("" when absent); and whether it exists.
  [[nodiscard]] std::string Contents(const std::string& name) const;
  [[nodiscard]] bool Exists(const std::string& name) const;
  [[nodiscard]] uint64_t Steps() const;

 private:
  struct Inode {
    std::string data;    // what was written
    std::string synced;  // what an fsync made durable
  };
  using Names = std::map<std::string, std::shared_ptr<Inode>>;
  // One folder change, all of it or nothing: a rename moves a name and drops the old one at once.
  struct NameChange {
    std::string name;
    std::shared_ptr<Inode> inode;  // null: the name goes
    std::string dropped;           // a second name that goes with it ("" for none)
  };

  // Counts a step; false (with `problem`) once the power is gone or this is the step it goes at.
  bool Step(std::string& problem, bool& cutHere);
  void Change(const std::string& name, std::shared_ptr<Inode> inode, const std::string& dropped = {});
  static void Apply(Names& names, const NameChange& change);
  static std::string Name(const std::filesystem::path& p) { return p.filename().string(); }

  mutable std::mutex m_Mutex;
  Names m_Names;                    // the folder now
  Names m_SyncedNames;              // the folder as of its last fsync
  std::vector<NameChange> m_Since;  // changes after it, in order
  uint64_t m_Steps = 0;
  uint64_t m_CutAt = 0;  // 0: no cut planned
  bool m_PowerLost = false;
  bool m_FailWrites = false;
};

}  // namespace testutil
