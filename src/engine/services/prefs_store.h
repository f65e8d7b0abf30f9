#pragma once
// The persistent preferences store: 32-bit integers and strings under string keys.
//
// A store made on a file path reads that file once, when constructed, and writes it only when
// asked: setters change memory alone. Save() writes at once and returns when the contents are on
// the disk; SaveInBackground() hands a copy of the contents to the store's writer thread and
// returns at once, so the game thread never waits for the disk (the game saves at every coin of a
// payout). The writer writes in request order and only the newest contents it has been handed
// (a request that a newer one overtook before it began is never written), so the file never
// goes back to older contents. Save() and the destructor wait for the writer first: at exit and
// when the app goes to the background nothing handed over is lost. A store made without a path
// lives in memory only; its saves succeed at once and write nothing.
//
// A save is acknowledged when it is on the disk: Save() returning true, or a FinishedSave that
// TakeFinished() hands over with ok set. What was acknowledged survives a kill or a power cut at
// any moment.
//
// On disk (format in prefs_format.h) there are three names in the file's folder: FILE, the
// current version; FILE.bak, the version before it; FILE.tmp, a save under way. A write writes and
// fsyncs FILE.tmp, makes FILE.bak the current FILE (only once FILE has been read back and found
// good), renames FILE.tmp over FILE and fsyncs the folder. A process killed at any moment
// therefore leaves FILE whole and readable, holding what the last acknowledged save wrote or what
// the save under way writes; the fsyncs make the same hold across a power cut on filesystems
// that honour them. The file steps go through a FileSystem (durable_file.h), real by default.
//
// Loading a damaged FILE (cut short, flipped bits, not JSON, wrong types, integers beyond 32
// bits) falls back to FILE.bak, else to an empty store, and logs exactly one error naming the
// file and the problem; it never writes. The next save keeps the damaged file as FILE.corrupt
// (instead of promoting it to the backup) and writes a good FILE.
//
// A failed write logs one error at the start of a run of failures (not one per attempt), and one
// line when a write succeeds again; the contents stay unsaved and the next save tries again.
//
// Where the platform has no threads (the browser build), SaveInBackground() writes at once, on
// the calling thread; everything else stays as described.
//
// A key holds one integer or one string: setting either kind replaces the other. Keys and strings
// are UTF-8; invalid bytes are replaced by U+FFFD (with one error line), so what is saved is what
// is read back. Everything but the writer itself runs on the main thread.
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/services/prefs_format.h"

namespace engine {

class FileSystem;

// Where the contents came from when the store was constructed.
enum class PrefsOrigin {
  MemoryOnly,  // a store without a file
  NoFile,      // neither the file nor its backup exists (first launch)
  File,        // the file, which was good
  Backup,      // the file was damaged or missing; its backup was good
  Reset,       // the file and its backup were both unusable: started empty
};

// One save the store finished (or, for contents already on the disk, found unneeded).
struct FinishedSave {
  uint64_t generation = 0;  // as SaveInBackground() returned it
  bool ok = false;
  std::string problem;      // why it failed (unless ok)
  std::string warning;      // a line to log even when ok (the backup could not be kept)
  bool wrote = false;       // the file was written (not contents found already saved)
};

class PrefsStore {
 public:
  // Refuses to read or write files larger than this; no real preferences come near it.
  static constexpr std::size_t kMaxFileBytes = 4u << 20;

  PrefsStore();  // memory only
  explicit PrefsStore(std::filesystem::path file);
  PrefsStore(std::filesystem::path file, FileSystem& fs);
  // Waits for the writer to finish what it was handed.
  ~PrefsStore();
  PrefsStore(const PrefsStore&) = delete;
  PrefsStore& operator=(const PrefsStore&) = delete;

  [[nodiscard]] int GetInt(std::string_view key, int defaultValue = 0) const;
  void SetInt(std::string_view key, int value);
  [[nodiscard]] std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
  void SetString(std::string_view key, std::string_view value);
  [[nodiscard]] bool HasKey(std::string_view key) const;
  void DeleteKey(std::string_view key);
  void DeleteAll();

  // Writes the contents now if they changed since the last save or load (a load that fell back
  // counts as a change, so the next save repairs the file), after the writer has finished.
  // Returns true once they are on the disk; false when the write failed (logged as above), when
  // the contents stay unsaved and the next save tries again; never throws. Creates the file's
  // folder when it is missing.
  bool Save();
  // Hands the contents to the writer when they changed, and returns at once with the number of
  // this save (they count up from 1); its outcome comes through TakeFinished(), unless a newer
  // save overtakes it before the writer begins (that one's outcome then stands for both).
  // Contents that need no write finish at once. After Prepare() for the keys set (and with
  // strings no longer than before), setting them and saving in the background allocate nothing
  // on the calling thread.
  uint64_t SaveInBackground();
  // Makes ready at start-up what the saves of a game that writes `keys` need, so that none of
  // them allocates later in play: each key not stored yet gets its slot (it stays absent, and
  // nothing is written, until it is set), the copies handed to the writer get room for every key,
  // and the writer starts. Waits for the writer first; call it again for more keys.
  void Prepare(std::span<const std::string_view> keys);
  // Blocks until the writer has finished everything handed to it.
  void WaitForWriter();
  // Moves the saves finished since the last call into `out` (cleared first), oldest first, and
  // logs failures as described above. `out`'s storage is reused, so steady polling allocates
  // nothing.
  void TakeFinished(std::vector<FinishedSave>& out);
  // The last finished write failed (a disk that refuses writes).
  [[nodiscard]] bool SaveFailing() const { return m_FailStreak > 0; }

  [[nodiscard]] const PrefsMap& Values() const { return m_Values; }
  [[nodiscard]] const std::filesystem::path& FilePath() const { return m_File; }  // empty: memory only
  [[nodiscard]] PrefsOrigin Origin() const { return m_Origin; }
  // Changes not yet handed to a save, or a last write that failed.
  [[nodiscard]] bool HasUnsavedChanges() const;

  // Called on the main thread after each write that reached the disk (from Save() or, for the
  // writer's, from TakeFinished()), not when there was nothing to write. The browser build copies
  // the save folder into the page's storage there.
  void SetAfterWrite(std::function<void()> hook) { m_AfterWrite = std::move(hook); }

  [[nodiscard]] std::filesystem::path BackupPath() const;
  [[nodiscard]] std::filesystem::path CorruptPath() const;

 private:
  void Load();
  // Writes the encoded contents (either thread, never both at once) and says how it went in `out`.
  void Write(const std::string& bytes, FinishedSave& out);
  // Under m_Mutex; false when no thread could be had (saves are then written where asked).
  bool StartWriter();
  bool WriteFile(std::string_view bytes, std::string& problem, std::string& warning);
  void KeepPreviousVersion(const std::string* currentBytes, std::string& warning);
  void WriterLoop();
  // Main thread: the bookkeeping and the log lines of one finished write.
  void Account(const FinishedSave& save);
  [[nodiscard]] PrefsMap::const_iterator Find(std::string_view key) const;
  void Set(std::string_view key, PrefsValue value);

  std::filesystem::path m_File;
  FileSystem* m_Fs;
  PrefsMap m_Values;
  std::vector<PrefsMap::node_type> m_Slots;  // Prepare()'s keys not set yet, each in its own node
  PrefsOrigin m_Origin = PrefsOrigin::MemoryOnly;
  bool m_Dirty = false;
  int m_FailStreak = 0;  // writes failed in a row
  std::function<void()> m_AfterWrite;
  uint64_t m_Generation = 0;

  // Shared with the writer, under m_Mutex.
  mutable std::mutex m_Mutex;
  std::condition_variable m_Wake;  // a request or the stop
  std::condition_variable m_Idle;  // the writer finished a write
  PrefsSnapshot m_Request;         // the newest contents handed over
  uint64_t m_RequestGeneration = 0;
  bool m_HasRequest = false;
  bool m_DiskBehind = false;       // the last write failed: the disk holds older contents
  bool m_Busy = false;
  bool m_Stop = false;
  std::vector<FinishedSave> m_Finished;
  std::thread m_Writer;  // started by Prepare() or the first SaveInBackground()
  PrefsSnapshot m_Writing;  // writer thread only (or any thread while the writer is idle)
};

}  // namespace engine
