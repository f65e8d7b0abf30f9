#include "engine/services/prefs_store.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "engine/core/log.h"
#include "engine/services/durable_file.h"

namespace engine {
namespace {

// The browser build has no threads: its saves are written where they are asked for.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
constexpr bool kWriterThread = false;
#else
constexpr bool kWriterThread = true;
#endif

std::filesystem::path WithSuffix(const std::filesystem::path& file, const char* suffix) {
  std::filesystem::path out = file;
  out += suffix;
  return out;
}

enum class FileState { Missing, Good, Damaged };

struct ReadAttempt {
  FileState state = FileState::Missing;
  PrefsMap values;
  std::string problem;
};

ReadAttempt TryRead(FileSystem& fs, const std::filesystem::path& file) {
  ReadAttempt attempt;
  std::string bytes;
  switch (fs.ReadWholeFile(file, PrefsStore::kMaxFileBytes, bytes, attempt.problem)) {
    case ReadStatus::NotFound: return attempt;
    case ReadStatus::Failed: attempt.state = FileState::Damaged; return attempt;
    case ReadStatus::Ok: break;
  }
  PrefsDecodeResult decoded = DecodePrefsFile(bytes);
  attempt.state = decoded.ok ? FileState::Good : FileState::Damaged;
  attempt.values = std::move(decoded.values);
  attempt.problem = std::move(decoded.problem);
  return attempt;
}

// Keys and strings must be UTF-8 to be saved; a repaired copy is stored instead (and said so).
std::string ValidText(std::string_view text, const char* what, std::string_view key) {
  if (IsValidUtf8(text)) return std::string(text);
  std::string repaired = RepairUtf8(text);
  Log::Errorf("Preferences: the {} {} is not valid UTF-8; invalid bytes were replaced", what,
              RepairUtf8(key));
  return repaired;
}

}  // namespace

PrefsStore::PrefsStore() : m_Fs(&RealFileSystem()) {}

PrefsStore::PrefsStore(std::filesystem::path file) : PrefsStore(std::move(file), RealFileSystem()) {}

PrefsStore::PrefsStore(std::filesystem::path file, FileSystem& fs) : m_File(std::move(file)), m_Fs(&fs) { Load(); }

PrefsStore::~PrefsStore() {
  if (!m_Writer.joinable()) return;
  {
    std::lock_guard lock(m_Mutex);
    m_Stop = true;
  }
  m_Wake.notify_one();
  m_Writer.join();  // the writer finishes what it was handed before it stops
}

std::filesystem::path PrefsStore::BackupPath() const { return WithSuffix(m_File, ".bak"); }
std::filesystem::path PrefsStore::CorruptPath() const { return WithSuffix(m_File, ".corrupt"); }

void PrefsStore::Load() {
  ReadAttempt main = TryRead(*m_Fs, m_File);
  if (main.state == FileState::Good) {
    m_Values = std::move(main.values);
    m_Origin = PrefsOrigin::File;
    return;
  }
  ReadAttempt backup = TryRead(*m_Fs, BackupPath());
  if (main.state == FileState::Missing && backup.state == FileState::Missing) {
    m_Origin = PrefsOrigin::NoFile;
    return;
  }
  // Either way the file on disk is not what memory holds now: the next Save() rewrites it.
  m_Dirty = true;
  const std::string mainText = main.state == FileState::Missing ? "the file is missing" : main.problem;
  if (backup.state == FileState::Good) {
    m_Values = std::move(backup.values);
    m_Origin = PrefsOrigin::Backup;
    Log::Errorf("Preferences file {}: {}; using its backup {}", m_File.string(), mainText, BackupPath().string());
    return;
  }
  m_Origin = PrefsOrigin::Reset;
  const std::string backupText = backup.state == FileState::Missing ? "is missing" : "is unusable too: " + backup.problem;
  Log::Errorf("Preferences file {}: {}; its backup {} {}; starting with empty preferences", m_File.string(), mainText,
              BackupPath().string(), backupText);
}

PrefsMap::const_iterator PrefsStore::Find(std::string_view key) const {
  if (IsValidUtf8(key)) return m_Values.find(key);
  return m_Values.find(RepairUtf8(key));
}

int PrefsStore::GetInt(std::string_view key, int defaultValue) const {
  const auto it = Find(key);
  if (it == m_Values.end()) return defaultValue;
  const int* value = std::get_if<int>(&it->second);
  return value ? *value : defaultValue;
}

std::string PrefsStore::GetString(std::string_view key, std::string_view defaultValue) const {
  const auto it = Find(key);
  if (it == m_Values.end()) return std::string(defaultValue);
  const std::string* value = std::get_if<std::string>(&it->second);
  return value ? *value : std::string(defaultValue);
}

bool PrefsStore::HasKey(std::string_view key) const { return Find(key) != m_Values.end(); }

void PrefsStore::Set(std::string_view key, PrefsValue value) {
  // A valid key is looked up as it is: setting a stored key copies no text.
  std::string repaired;
  if (!IsValidUtf8(key)) repaired = ValidText(key, "key", key);
  const std::string_view validKey = repaired.empty() ? key : std::string_view(repaired);
  if (const auto it = m_Values.find(validKey); it != m_Values.end()) {
    if (it->second == value) return;
    it->second = std::move(value);
    m_Dirty = true;
    return;
  }
  const auto slot = std::find_if(m_Slots.begin(), m_Slots.end(), [&](const PrefsMap::node_type& n) { return n.key() == validKey; });
  if (slot != m_Slots.end()) {
    slot->mapped() = std::move(value);
    m_Values.insert(std::move(*slot));
    m_Slots.erase(slot);
  } else {
    m_Values.emplace(std::string(validKey), std::move(value));
  }
  m_Dirty = true;
}

void PrefsStore::SetInt(std::string_view key, int value) { Set(key, value); }

void PrefsStore::SetString(std::string_view key, std::string_view value) {
  Set(key, ValidText(value, "string stored under", key));
}

void PrefsStore::DeleteKey(std::string_view key) {
  const auto it = Find(key);
  if (it == m_Values.end()) return;
  m_Values.erase(it);
  m_Dirty = true;
}

void PrefsStore::DeleteAll() {
  if (m_Values.empty()) return;
  m_Values.clear();
  m_Dirty = true;
}

void PrefsStore::Write(const std::string& bytes, FinishedSave& out) {
  if (bytes.size() > kMaxFileBytes) {
    out.problem = "the contents would take " + std::to_string(bytes.size()) + " bytes, more than the " +
                  std::to_string(kMaxFileBytes) + " bytes a load accepts";
    out.ok = false;
    return;
  }
  out.ok = WriteFile(bytes, out.problem, out.warning);
  out.wrote = out.ok;
}

bool PrefsStore::Save() {
  WaitForWriter();
  std::unique_lock lock(m_Mutex);
  if (!m_Dirty && !m_DiskBehind) return true;
  m_Dirty = false;
  FinishedSave done{++m_Generation, true, {}, {}};
  if (!m_File.empty()) {
    // The writer is idle and only this thread hands it work: the file is this thread's until it returns.
    lock.unlock();
    Write(EncodePrefsFile(m_Values), done);
    lock.lock();
  }
  m_DiskBehind = !done.ok;
  lock.unlock();
  Account(done);
  return done.ok;
}

uint64_t PrefsStore::SaveInBackground() {
  std::unique_lock lock(m_Mutex);
  if (m_File.empty() || (!m_Dirty && !m_DiskBehind)) {
    // Nothing to write (or nowhere to): finished as it stands, unless the write of these very
    // contents is still under way, whose outcome then answers for this save too.
    if (m_Dirty) ++m_Generation;
    m_Dirty = false;
    if (!m_HasRequest && !m_Busy) m_Finished.push_back({m_Generation, true, {}, {}});
    return m_Generation;
  }
  m_Dirty = false;
  if (!StartWriter()) {
    // No threads to write with: the write happens here, its outcome reported as the writer's is.
    FinishedSave done{++m_Generation, false, {}, {}};
    lock.unlock();
    Write(EncodePrefsFile(m_Values), done);
    lock.lock();
    m_DiskBehind = !done.ok;
    m_Finished.push_back(std::move(done));
    return m_Generation;
  }
  m_Request.Assign(m_Values);  // into the storage of the copies before it
  m_RequestGeneration = ++m_Generation;
  m_HasRequest = true;
  lock.unlock();
  m_Wake.notify_one();
  return m_Generation;
}

bool PrefsStore::StartWriter() {
  if (kWriterThread && !m_Writer.joinable()) {
    try {
      m_Writer = std::thread([this] { WriterLoop(); });  // waits for a request
    } catch (const std::system_error&) {
      // No thread to be had (the process is at its limit): saves are written where asked.
    }
  }
  return m_Writer.joinable();
}

void PrefsStore::Prepare(std::span<const std::string_view> keys) {
  for (const std::string_view key : keys) {
    const std::string validKey = ValidText(key, "key", key);
    if (m_Values.contains(validKey)) continue;
    if (std::any_of(m_Slots.begin(), m_Slots.end(), [&](const PrefsMap::node_type& n) { return n.key() == validKey; }))
      continue;
    PrefsMap made;
    m_Slots.push_back(made.extract(made.emplace(validKey, 0).first));
  }
  std::size_t longestKey = 0;
  for (const auto& entry : m_Values) longestKey = std::max(longestKey, entry.first.size());
  for (const PrefsMap::node_type& n : m_Slots) longestKey = std::max(longestKey, n.key().size());
  const std::size_t entries = m_Values.size() + m_Slots.size();

  std::unique_lock lock(m_Mutex);
  m_Idle.wait(lock, [this] { return !m_HasRequest && !m_Busy; });  // the writer's copy is free to touch
  // Finished saves wait in m_Finished until the game takes them, once a frame: a few at most.
  constexpr std::size_t kFinishedRoom = 16;
  m_Finished.reserve(kFinishedRoom);
  if (m_File.empty()) return;
  m_Request.Reserve(entries, longestKey);
  m_Writing.Reserve(entries, longestKey);
  (void)StartWriter();
}

bool PrefsStore::HasUnsavedChanges() const {
  std::lock_guard lock(m_Mutex);
  return m_Dirty || m_DiskBehind;
}

void PrefsStore::WaitForWriter() {
  std::unique_lock lock(m_Mutex);
  m_Idle.wait(lock, [this] { return !m_HasRequest && !m_Busy; });
}

void PrefsStore::WriterLoop() {
  std::unique_lock lock(m_Mutex);
  for (;;) {
    m_Wake.wait(lock, [this] { return m_HasRequest || m_Stop; });
    if (!m_HasRequest) return;
    std::swap(m_Request, m_Writing);
    FinishedSave done{m_RequestGeneration, false, {}, {}};
    m_HasRequest = false;
    m_Busy = true;
    lock.unlock();
    Write(EncodePrefsFile(m_Writing), done);
    lock.lock();
    m_DiskBehind = !done.ok;
    m_Finished.push_back(std::move(done));
    m_Busy = false;
    m_Idle.notify_all();
  }
}

void PrefsStore::TakeFinished(std::vector<FinishedSave>& out) {
  out.clear();
  {
    std::lock_guard lock(m_Mutex);
    std::swap(out, m_Finished);
  }
  for (const FinishedSave& save : out) Account(save);
}

void PrefsStore::Account(const FinishedSave& save) {
  if (!save.warning.empty()) Log::Error(save.warning);
  if (save.wrote && m_AfterWrite) m_AfterWrite();
  if (save.ok) {
    if (m_FailStreak > 0)
      Log::Infof("Preferences saved to {} again, after {} failed save{}", m_File.string(), m_FailStreak,
                 m_FailStreak == 1 ? "" : "s");
    m_FailStreak = 0;
    return;
  }
  // What failed to reach the disk is written again by the next save (m_DiskBehind).
  if (m_FailStreak++ == 0)
    Log::Errorf("Could not save preferences to {}: {}; the game keeps its progress in memory and tries again at the "
                "next save",
                m_File.string(), save.problem);
}

bool PrefsStore::WriteFile(std::string_view bytes, std::string& problem, std::string& warning) {
  const std::filesystem::path dir = m_File.parent_path();
  if (!dir.empty()) {
    bool created = false;
    if (!m_Fs->CreateDirectories(dir, created, problem)) {
      problem = "cannot create the folder " + dir.string() + ": " + problem;
      return false;
    }
    // A new folder is an entry in its parent, which must reach the disk as well.
    if (created && !m_Fs->SyncDir(dir.parent_path(), problem)) return false;
  }
  std::string current, readProblem, ignored;
  const ReadStatus status = m_Fs->ReadWholeFile(m_File, kMaxFileBytes, current, readProblem);
  // Already there (a save whose folder sync failed, or changes that were undone): only make it durable.
  if (status == ReadStatus::Ok && current == bytes) return m_Fs->SyncDir(dir, problem);

  const std::filesystem::path temp = WithSuffix(m_File, ".tmp");
  if (!m_Fs->WriteAndSync(temp, bytes, problem)) {
    (void)m_Fs->RemoveFile(temp, ignored);
    return false;
  }
  if (status != ReadStatus::NotFound) KeepPreviousVersion(status == ReadStatus::Ok ? &current : nullptr, warning);
  if (!m_Fs->RenameFile(temp, m_File, problem)) {
    (void)m_Fs->RemoveFile(temp, ignored);
    return false;
  }
  return m_Fs->SyncDir(dir, problem);
}

// A good current file becomes the backup; a damaged one is moved aside as FILE.corrupt for a
// person to look at, and the backup keeps the last good version. Failing here costs the backup
// only, so the save goes on and `warning` says what happened (the main thread logs it).
void PrefsStore::KeepPreviousVersion(const std::string* currentBytes, std::string& warning) {
  std::string problem;
  if (currentBytes && DecodePrefsFile(*currentBytes).ok) {
    if (!PreserveCopy(*m_Fs, m_File, BackupPath(), *currentBytes, problem))
      warning = "Preferences file " + m_File.string() + ": could not keep the previous version as " +
                BackupPath().string() + ": " + problem;
    return;
  }
  // Renaming leaves no FILE for a moment; a crash then loads the backup, as a load of the damaged
  // file would have done.
  if (!m_Fs->RenameFile(m_File, CorruptPath(), problem))
    warning = "Preferences file " + m_File.string() + ": could not move the damaged file aside as " +
              CorruptPath().string() + ": " + problem;
}

}  // namespace engine
