#include "engine/services/prefs_store.h"

#include <unistd.h>

#include <system_error>
#include <utility>

#include "engine/core/log.h"
#include "engine/services/durable_file.h"

namespace engine {
namespace {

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

ReadAttempt TryRead(const std::filesystem::path& file) {
  ReadAttempt attempt;
  std::string bytes;
  switch (ReadWholeFile(file, PrefsStore::kMaxFileBytes, bytes, attempt.problem)) {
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

PrefsStore*& CurrentStore() {
  static PrefsStore* current = nullptr;
  return current;
}

}  // namespace

PrefsStore::PrefsStore() = default;

PrefsStore::PrefsStore(std::filesystem::path file) : m_File(std::move(file)) { Load(); }

std::filesystem::path PrefsStore::BackupPath() const { return WithSuffix(m_File, ".bak"); }
std::filesystem::path PrefsStore::CorruptPath() const { return WithSuffix(m_File, ".corrupt"); }

void PrefsStore::Load() {
  ReadAttempt main = TryRead(m_File);
  if (main.state == FileState::Good) {
    m_Values = std::move(main.values);
    m_Origin = PrefsOrigin::File;
    return;
  }
  ReadAttempt backup = TryRead(BackupPath());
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
  std::string validKey = ValidText(key, "key", key);
  const auto it = m_Values.find(validKey);
  if (it != m_Values.end() && it->second == value) return;
  m_Values.insert_or_assign(std::move(validKey), std::move(value));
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

bool PrefsStore::Save() {
  if (!m_Dirty) return true;
  if (m_File.empty()) {
    m_Dirty = false;
    return true;
  }
  const std::string bytes = EncodePrefsFile(m_Values);
  std::string problem;
  if (bytes.size() > kMaxFileBytes) {
    problem = "the contents would take " + std::to_string(bytes.size()) + " bytes, more than the " +
              std::to_string(kMaxFileBytes) + " bytes a load accepts";
  } else if (WriteFile(bytes, problem)) {
    m_Dirty = false;
    if (m_AfterWrite) m_AfterWrite();
    return true;
  }
  Log::Errorf("Could not save preferences to {}: {}", m_File.string(), problem);
  return false;
}

bool PrefsStore::WriteFile(std::string_view bytes, std::string& problem) {
  const std::filesystem::path dir = m_File.parent_path();
  if (!dir.empty()) {
    std::error_code ec;
    const bool created = std::filesystem::create_directories(dir, ec);
    if (ec) {
      problem = "cannot create the folder " + dir.string() + ": " + ec.message();
      return false;
    }
    // A new folder is an entry in its parent, which must reach the disk as well.
    if (created && !SyncDir(dir.parent_path(), problem)) return false;
  }
  std::string current, readProblem;
  const ReadStatus status = ReadWholeFile(m_File, kMaxFileBytes, current, readProblem);
  // Already there (a save whose folder sync failed, or changes that were undone): only make it durable.
  if (status == ReadStatus::Ok && current == bytes) return SyncDir(dir, problem);

  const std::filesystem::path temp = WithSuffix(m_File, ".tmp");
  if (!WriteAndSync(temp, bytes, problem)) {
    ::unlink(temp.c_str());
    return false;
  }
  if (status != ReadStatus::NotFound) KeepPreviousVersion(status == ReadStatus::Ok ? &current : nullptr);
  if (!RenameFile(temp, m_File, problem)) {
    ::unlink(temp.c_str());
    return false;
  }
  return SyncDir(dir, problem);
}

// A good current file becomes the backup; a damaged one is moved aside as FILE.corrupt for a
// person to look at, and the backup keeps the last good version. Failing here costs the backup
// only, so it is logged and the save goes on.
void PrefsStore::KeepPreviousVersion(const std::string* currentBytes) {
  std::string problem;
  if (currentBytes && DecodePrefsFile(*currentBytes).ok) {
    if (!PreserveCopy(m_File, BackupPath(), *currentBytes, problem))
      Log::Errorf("Preferences file {}: could not keep the previous version as {}: {}", m_File.string(),
                  BackupPath().string(), problem);
    return;
  }
  // Renaming leaves no FILE for a moment; a crash then loads the backup, as a load of the damaged
  // file would have done.
  if (!RenameFile(m_File, CorruptPath(), problem))
    Log::Errorf("Preferences file {}: could not move the damaged file aside as {}: {}", m_File.string(),
                CorruptPath().string(), problem);
}

PrefsStore& Prefs() {
  static PrefsStore memoryOnly;
  PrefsStore* current = CurrentStore();
  return current ? *current : memoryOnly;
}

void SetPrefs(PrefsStore* store) { CurrentStore() = store; }

}  // namespace engine
