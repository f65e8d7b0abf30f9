#pragma once
// Pointer input streams: --record writes every pointer event with its frame, --replay feeds a
// recorded stream back and checks that the game plays as it did. One JSON object per line:
//
//   {"recording":2,"seed":7,"levels":"<16 hex>","step":"fixed","hashEvery":30,"save":"<file>"}
//   {"frame":412,"type":"down","x":270.0,"y":180.5}
//   {"frame":420,"hash":"<16 hex>"}
//
// The first line is the header: the format version, the random seed, a hash of the level
// catalogue and remote configuration the game read (CatalogueHash), whether every frame was a
// fixed 1/60 s step, the frames between state hashes, and the starting save as the exact bytes
// of its preferences file. Event lines follow in frame order, pointer positions in screen pixels
// (origin bottom-left, y up); after every hashEvery-th frame a hash line holds the game's state
// hash after that frame. Every line is flushed as it is written, so a recording cut short by a
// crash is a valid prefix.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/input.h"
#include "engine/services/prefs_format.h"

inline constexpr int kRecordingVersion = 2;

struct RecordingHeader {
  uint64_t seed = 0;
  std::string levels;      // CatalogueHash()
  bool fixedStep = true;   // every frame stepped 1/60 s (headless, or a scripted window)
  int hashEvery = 30;      // frames between state hashes, 1 to kMaxHashEvery
  engine::PrefsMap save;   // the preferences when the run started

  static constexpr int kMaxHashEvery = 3600;
};

// A hash of what decides which levels are played and how they are built: the level catalogue
// info, every file under the levels folder and the remote configuration file (absent files hash
// as absent). 16 lowercase hex digits.
[[nodiscard]] std::string CatalogueHash(const std::filesystem::path& assets, const std::filesystem::path& remoteConfig);

class InputRecorder {
 public:
  // Creates the file and writes the header. False (with one error line) when it cannot.
  bool Open(const std::string& path, const RecordingHeader& header);
  // True when the recording keeps the state hash of `frame` (every hashEvery-th frame).
  [[nodiscard]] bool HashDue(uint64_t frame) const {
    return m_Out.is_open() && frame % static_cast<uint64_t>(m_HashEvery) == 0;
  }
  // After the step of `frame`: its pointer events, then `stateHash` when HashDue(frame).
  void Write(uint64_t frame, const std::vector<engine::PointerEvent>& events, uint64_t stateHash);

 private:
  void Put(const std::string& line);

  std::ofstream m_Out;
  std::string m_Path;
  int m_HashEvery = 30;
};

class InputReplay {
 public:
  struct Timed {
    uint64_t frame;
    engine::PointerEvent event;
  };

  // Reads the whole stream. A file that cannot be read or a line that is not what it should be
  // (no header or another version, a bad event, a position no float holds, frames going
  // backwards) is refused with one error naming the file, the line and the problem.
  bool Load(const std::string& path);
  // The same, from the file's text (`name` is the file in messages).
  bool Parse(std::string_view text, const std::string& name);

  [[nodiscard]] const RecordingHeader& Header() const { return m_Header; }
  [[nodiscard]] const std::string& Name() const { return m_Name; }
  // Queues the events recorded for `frame`.
  void Feed(uint64_t frame, engine::InputState& input);
  // True when the recording holds a state hash for `frame` (or an earlier one not yet checked).
  [[nodiscard]] bool HashDue(uint64_t frame) const {
    return m_NextHash < m_Hashes.size() && m_Hashes[m_NextHash].frame <= frame;
  }
  // After the step of `frame`: false, with one error line naming the file, the line, the frame and
  // both hashes, when the recording holds a state hash for that frame and `stateHash` differs.
  bool Check(uint64_t frame, uint64_t stateHash);
  [[nodiscard]] bool Finished() const { return m_Next >= m_Events.size() && m_NextHash >= m_Hashes.size(); }
  [[nodiscard]] const std::vector<Timed>& Events() const { return m_Events; }
  [[nodiscard]] size_t EventCount() const { return m_Events.size(); }
  [[nodiscard]] size_t HashCount() const { return m_Hashes.size(); }

 private:
  struct Hash {
    uint64_t frame;
    uint64_t value;
    int line;
  };
  bool ParseHeader(std::string_view line, std::string& problem);
  bool ParseLine(std::string_view line, int number, std::string& problem);

  std::string m_Name;
  RecordingHeader m_Header;
  std::vector<Timed> m_Events;
  std::vector<Hash> m_Hashes;
  uint64_t m_LastFrame = 0;
  size_t m_Next = 0;
  size_t m_NextHash = 0;
};
