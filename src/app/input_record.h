#pragma once
// Pointer input streams: --record writes every pointer event with its frame, --replay feeds a
// recorded stream back. One JSON object per line: {"frame":N,"type":"down|up|move","x":X,"y":Y}.
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "engine/input/input.h"

class InputRecorder {
 public:
  // False (with one error line) when the file cannot be created.
  bool Open(const std::string& path);
  void Write(uint64_t frame, const std::vector<engine::PointerEvent>& events);

 private:
  std::ofstream m_Out;
};

class InputReplay {
 public:
  // Reads the whole stream; a bad line is refused with an error naming the file, the line and
  // the problem, and the replay then holds only the lines before it.
  bool Load(const std::string& path);
  // Queues the events recorded for `frame`.
  void Feed(uint64_t frame, engine::InputState& input);
  [[nodiscard]] bool Finished() const { return m_Next >= m_Events.size(); }

 private:
  struct Timed {
    uint64_t frame;
    engine::PointerEvent event;
  };
  std::vector<Timed> m_Events;
  size_t m_Next = 0;
};
