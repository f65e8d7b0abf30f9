/*
 * Runs an in-memory folder whose file steps can be stopped by a planned power cut. The file
 * operations pass through Step, which counts them and decides whether they may happen. Folder
 * changes are logged in m_Since and applied to m_Names; SyncDir makes the live names the durable
 * ones and empties the log, while Reboot replays a random prefix of it over the durable names. One
 * mutex guards this state, and Step, Change and Apply on the live names rely on the caller holding
 * it.
 */
#include "engine/services/sim_file_system.h"

namespace testutil {

// cutHere marks the one step at which the power goes, apart from later refusals, which are not
// counted. With m_Steps at 5, CutPowerAfter(2) sets m_CutAt to 7: step 6 passes, step 7 fails with
// cutHere true, and the next call fails with it false.
bool SimFileSystem::Step(std::string& problem, bool& cutHere) {
  cutHere = false;
  if (m_PowerLost) {
    problem = "the power is off";
    return false;
  }
  ++m_Steps;
  if (m_CutAt != 0 && m_Steps >= m_CutAt) {
    m_PowerLost = true;
    cutHere = true;
    problem = "the power went";
    return false;
  }
  return true;
}

void SimFileSystem::Apply(Names& names, const NameChange& change) {
  if (change.inode) names[change.name] = change.inode;
  else names.erase(change.name);
  // If both names were equal this would delete the file; RenameFile returns early in that case.
  if (!change.dropped.empty()) names.erase(change.dropped);
}

void SimFileSystem::Change(const std::string& name, std::shared_ptr<Inode> inode, const std::string& dropped) {
  m_Since.push_back({name, std::move(inode), dropped});
  // Reads the logged entry because inode has been moved into it.
  Apply(m_Names, m_Since.back());
}

engine::ReadStatus SimFileSystem::ReadWholeFile(const std::filesystem::path& file, std::size_t maxBytes,
                                                std::string& out, std::string& problem) {
  std::lock_guard lock(m_Mutex);
  bool cut = false;
  if (!Step(problem, cut)) return engine::ReadStatus::Failed;
  const auto it = m_Names.find(Name(file));
  if (it == m_Names.end()) return engine::ReadStatus::NotFound;
  if (it->second->data.size() > maxBytes) {
    problem = "is larger than allowed";
    return engine::ReadStatus::Failed;
  }
  out = it->second->data;
  return engine::ReadStatus::Ok;
}

bool SimFileSystem::WriteAndSync(const std::filesystem::path& file, std::string_view bytes, std::string& problem) {
  // Called before locking: the mutex is not recursive, so a hook that asks for Contents would
  // deadlock under it.
  if (beforeWrite) beforeWrite(Name(file), bytes);
  std::lock_guard lock(m_Mutex);
  bool cut = false;
  const bool ok = Step(problem, cut);
  // With the power already off nothing is touched; the step that is cut goes on to leave unsynced
  // data.
  if (!ok && !cut) return false;
  if (m_FailWrites && ok) {
    problem = "write failed: No space left on device";
    return false;
  }
  // Create or truncate, then write; the fsync comes last and is what a cut skips.
  std::shared_ptr<Inode>& slot = m_Names[Name(file)];
  if (!slot) {
    slot = std::make_shared<Inode>();
    // Logged by hand, not through Change, because operator[] has already put the name in m_Names.
    m_Since.push_back({Name(file), slot, {}});
  }
  slot->data.assign(bytes);
  if (!ok) return false;
  slot->synced = slot->data;
  return true;
}

bool SimFileSystem::RenameFile(const std::filesystem::path& from, const std::filesystem::path& to,
                               std::string& problem) {
  std::lock_guard lock(m_Mutex);
  bool cut = false;
  if (!Step(problem, cut)) return false;
  const auto it = m_Names.find(Name(from));
  if (it == m_Names.end()) {
    problem = "rename failed: No such file or directory";
    return false;
  }
  std::shared_ptr<Inode> inode = it->second;
  // Two names of one file: rename does nothing (as POSIX says).
  if (const auto target = m_Names.find(Name(to)); target != m_Names.end() && target->second == inode) return true;
  // The inode moves with whatever data is still unsynced; a rename makes no bytes durable.
  Change(Name(to), inode, Name(from));
  return true;
}

bool SimFileSystem::LinkFile(const std::filesystem::path& file, const std::filesystem::path& link,
                             std::string& problem) {
  std::lock_guard lock(m_Mutex);
  bool cut = false;
  if (!Step(problem, cut)) return false;
  const auto it = m_Names.find(Name(file));
  if (it == m_Names.end() || m_Names.count(Name(link))) {
    problem = it == m_Names.end() ? "link failed: No such file or directory" : "link failed: File exists";
    return false;
  }
  Change(Name(link), it->second);
  return true;
}

bool SimFileSystem::RemoveFile(const std::filesystem::path& file, std::string& problem) {
  std::lock_guard lock(m_Mutex);
  bool cut = false;
  if (!Step(problem, cut)) return false;
  // Removing an absent name succeeds and logs nothing.
  if (m_Names.count(Name(file))) Change(Name(file), nullptr);
  return true;
}

bool SimFileSystem::SyncDir(const std::filesystem::path&, std::string& problem) {
  std::lock_guard lock(m_Mutex);
  bool cut = false;
  if (!Step(problem, cut)) return false;
  // Copies names and shared pointers, not contents, so file data still depends on its own sync.
  m_SyncedNames = m_Names;
  m_Since.clear();
  return true;
}

bool SimFileSystem::CreateDirectories(const std::filesystem::path&, bool& created, std::string& problem) {
  std::lock_guard lock(m_Mutex);
  created = false;
  bool cut = false;
  return Step(problem, cut);
}

void SimFileSystem::CutPowerAfter(uint64_t steps) {
  std::lock_guard lock(m_Mutex);
  m_CutAt = m_Steps + steps;
}

bool SimFileSystem::PowerLost() const {
  std::lock_guard lock(m_Mutex);
  return m_PowerLost;
}

void SimFileSystem::Reboot(std::mt19937& rng) {
  std::lock_guard lock(m_Mutex);
  Names names = m_SyncedNames;
  const size_t kept = std::uniform_int_distribution<size_t>(0, m_Since.size())(rng);
  for (size_t i = 0; i < kept; ++i) Apply(names, m_Since[i]);
  // Every file once: names that share an inode share what survived of it.
  std::map<Inode*, std::shared_ptr<Inode>> survivors;
  for (auto& [name, inode] : names) {
    auto [it, fresh] = survivors.emplace(inode.get(), nullptr);
    if (fresh) {
      auto after = std::make_shared<Inode>(*inode);
      if (inode->data != inode->synced) {
        // Rounded up: 1000 bytes are 2 sectors, so 0, 512 or all 1000 bytes survive. Half the time
        // the lost tail comes back as zeros at full length.
        const size_t sectors = (inode->data.size() + kSector - 1) / kSector;
        const size_t keep = std::uniform_int_distribution<size_t>(0, sectors)(rng) * kSector;
        std::string torn = inode->data.substr(0, std::min(keep, inode->data.size()));
        if (std::bernoulli_distribution(0.5)(rng)) torn.resize(inode->data.size(), '\0');
        after->data = std::move(torn);
      }
      // What survived is now on disk, so another Reboot without new writes changes nothing.
      after->synced = after->data;
      it->second = std::move(after);
    }
    inode = it->second;
  }
  m_Names = names;
  m_SyncedNames = std::move(names);
  m_Since.clear();
  m_CutAt = 0;
  m_PowerLost = false;
}

void SimFileSystem::FailWrites(bool fail) {
  std::lock_guard lock(m_Mutex);
  m_FailWrites = fail;
}

// Not a step: it brings no cut nearer and works with the power off.
std::string SimFileSystem::Contents(const std::string& name) const {
  std::lock_guard lock(m_Mutex);
  const auto it = m_Names.find(name);
  return it == m_Names.end() ? std::string() : it->second->data;
}

bool SimFileSystem::Exists(const std::string& name) const {
  std::lock_guard lock(m_Mutex);
  return m_Names.count(name) != 0;
}

uint64_t SimFileSystem::Steps() const {
  std::lock_guard lock(m_Mutex);
  return m_Steps;
}

}  // namespace testutil
