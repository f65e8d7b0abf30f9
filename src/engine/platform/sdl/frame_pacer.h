#pragma once
// Holds a target frame rate when nothing else does (vsync off, or a rate below the display's):
// each frame waits for its deadline, deadlines advance by one period so the average rate is
// exact, and a loop that fell more than a frame behind starts counting again from now instead
// of rushing to catch up.
#include <chrono>

namespace engine {

class FramePacer {
 public:
  using Clock = std::chrono::steady_clock;

  // Frames per second; 0 or less turns pacing off.
  void SetTarget(int framesPerSecond);
  [[nodiscard]] int Target() const { return m_Target; }
  // How long to wait at time `now` for the next frame, and advances the deadline. Zero when
  // pacing is off or the frame is late.
  [[nodiscard]] Clock::duration NextWait(Clock::time_point now);
  // Sleeps for NextWait(now).
  void Wait();

 private:
  int m_Target = 0;
  Clock::duration m_Period{0};
  Clock::time_point m_Deadline{};
  bool m_Started = false;
};

}  // namespace engine
