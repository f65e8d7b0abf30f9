#pragma once
// The persistent preferences store: 32-bit integers and strings under string keys.
//
// A store made on a file path reads that file once, when constructed, and writes it only in
// Save(): setters change memory alone, and nothing is written on destruction (the app calls
// Save() at its flush points, on quit and when it goes to the background). A store made without a
// path lives in memory only; Save() on it succeeds and writes nothing.
//
// On disk (format in prefs_format.h) there are three names in the file's folder: FILE, the
// current version; FILE.bak, the version before it; FILE.tmp, a save under way. Save() writes and
// fsyncs FILE.tmp, makes FILE.bak the current FILE (only once FILE has been read back and found
// good), renames FILE.tmp over FILE and fsyncs the folder. A process killed at any moment
// therefore leaves FILE whole and readable, holding what the last Save() that returned true wrote
// or what the save under way writes; the fsyncs make the same hold across a power cut on
// filesystems that honour them.
//
// Loading a damaged FILE (cut short, flipped bits, not JSON, wrong types, integers beyond 32
// bits) falls back to FILE.bak, else to an empty store, and logs exactly one error naming the
// file and the problem; it never writes. The next Save() keeps the damaged file as FILE.corrupt
// (instead of promoting it to the backup) and writes a good FILE.
//
// A key holds one integer or one string: setting either kind replaces the other. Keys and strings
// are UTF-8; invalid bytes are replaced by U+FFFD (with one error line), so what is saved is what
// is read back. Main thread only.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "engine/services/prefs_format.h"

namespace engine {

// Where the contents came from when the store was constructed.
enum class PrefsOrigin {
  MemoryOnly,  // a store without a file
  NoFile,      // neither the file nor its backup exists (first launch)
  File,        // the file, which was good
  Backup,      // the file was damaged or missing; its backup was good
  Reset,       // the file and its backup were both unusable: started empty
};

class PrefsStore {
 public:
  // Refuses to read or write files larger than this; no real preferences come near it.
  static constexpr std::size_t kMaxFileBytes = 4u << 20;

  PrefsStore();  // memory only
  explicit PrefsStore(std::filesystem::path file);
  PrefsStore(const PrefsStore&) = delete;
  PrefsStore& operator=(const PrefsStore&) = delete;

  [[nodiscard]] int GetInt(std::string_view key, int defaultValue = 0) const;
  void SetInt(std::string_view key, int value);
  [[nodiscard]] std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
  void SetString(std::string_view key, std::string_view value);
  [[nodiscard]] bool HasKey(std::string_view key) const;
  void DeleteKey(std::string_view key);
  void DeleteAll();

  // Writes the contents if they changed since the last successful save or load (a load that
  // fell back counts as a change, so the next save repairs the file). Returns false and logs one
  // error on failure, when the contents stay unsaved and the next call tries again; never throws.
  // Creates the file's folder when it is missing.
  bool Save();

  [[nodiscard]] const PrefsMap& Values() const { return m_Values; }
  [[nodiscard]] const std::filesystem::path& FilePath() const { return m_File; }  // empty: memory only
  [[nodiscard]] PrefsOrigin Origin() const { return m_Origin; }
  [[nodiscard]] bool HasUnsavedChanges() const { return m_Dirty; }

  // Called after each Save() that wrote the file (not when there was nothing to write). The
  // browser build copies the save folder into the page's storage there. Main thread only.
  void SetAfterWrite(std::function<void()> hook) { m_AfterWrite = std::move(hook); }

  [[nodiscard]] std::filesystem::path BackupPath() const;
  [[nodiscard]] std::filesystem::path CorruptPath() const;

 private:
  void Load();
  bool WriteFile(std::string_view bytes, std::string& problem);
  void KeepPreviousVersion(const std::string* currentBytes);
  [[nodiscard]] PrefsMap::const_iterator Find(std::string_view key) const;
  void Set(std::string_view key, PrefsValue value);

  std::filesystem::path m_File;
  PrefsMap m_Values;
  PrefsOrigin m_Origin = PrefsOrigin::MemoryOnly;
  bool m_Dirty = false;
  std::function<void()> m_AfterWrite;
};

// The process-wide store the game reads through. Until SetPrefs is called it is a memory-only
// store owned here. SetPrefs does not take ownership; pass nullptr before the store dies.
[[nodiscard]] PrefsStore& Prefs();
void SetPrefs(PrefsStore* store);

}  // namespace engine
