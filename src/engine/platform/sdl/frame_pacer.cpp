/*
 * Spaces frames by a deadline that moves on one period at a time; Wait gets the remaining time
 * from NextWait and sleeps through it on native builds.
 */
#include "engine/platform/sdl/frame_pacer.h"

#include <thread>

namespace engine {

void FramePacer::SetTarget(int framesPerSecond) {
  m_Target = framesPerSecond > 0 ? framesPerSecond : 0;
  m_Period = m_Target > 0 ? std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / m_Target)) : Clock::duration{0};
  m_Started = false;
}

FramePacer::Clock::duration FramePacer::NextWait(Clock::time_point now) {
  if (m_Target <= 0) return Clock::duration{0};
  // With a 20 ms period and a deadline at 100, a call at 115 returns zero and moves the deadline
  // to 120, while one at 125 restarts it at 145.
  if (!m_Started || now > m_Deadline + m_Period) {
    m_Started = true;
    m_Deadline = now + m_Period;
    return Clock::duration{0};
  }
  const Clock::duration wait = m_Deadline > now ? m_Deadline - now : Clock::duration{0};
  m_Deadline += m_Period;
  return wait;
}

void FramePacer::Wait() {
  const Clock::duration wait = NextWait(Clock::now());
#ifdef __EMSCRIPTEN__
  // The page's animation frames pace the browser build; a sleep there would spin the page's
  // only thread.
  (void)wait;
#else
  if (wait > Clock::duration{0}) std::this_thread::sleep_for(wait);
#endif
}

}  // namespace engine
