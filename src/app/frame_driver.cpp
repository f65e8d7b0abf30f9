/*
 * Surrounds each world step: BeforeStep supplies the input, AfterStep hashes, records, checks and
 * counts the finished frame, and ShouldStop reads those counts. The calls must stay in that order
 * around the step, since both sides work out the frame number from the world's counter.
 */
#include "frame_driver.h"

#include "engine/scene/world.h"
#include "game/game_manager.h"
#include "shared/game_state.h"

uint64_t GameStateHash(const engine::World& world) {
  uint64_t h = world.StateHash();
  const GameManager* gm = GameManager::Instance();
  // -1 stands for a missing GameManager, so the hash is defined without one.
  const int64_t values[] = {gm ? static_cast<int64_t>(gm->GameState()) : -1, gm ? gm->CoinCount : -1};
  for (const int64_t v : values) h = (h ^ static_cast<uint64_t>(v)) * 1099511628211ull;
  return h;
}

bool FrameDriver::Open(const RecordingHeader& header) {
  return m_Cl.recordFile.empty() || m_Recorder.Open(m_Cl.recordFile, header);
}

void FrameDriver::BeforeStep() {
  if (m_Cl.autoplay) m_AutoPlayer.BeforeFrame();
  // The counter still holds the previous frame here; the events wanted are those of the frame
  // about to run.
  m_Replay.Feed(m_World.GetTime().frameCount + 1, m_World.GetInput());
}

void FrameDriver::AfterStep() {
  const uint64_t frame = m_World.GetTime().frameCount;
  // The hash walks every object: only for frames that keep or check one.
  const uint64_t hash = m_Recorder.HashDue(frame) || m_Replay.HashDue(frame) ? GameStateHash(m_World) : 0;
  m_Recorder.Write(frame, m_World.GetInput().FrameEvents(), hash);
  if (!m_Stats.replayDiverged && m_Replay.HashDue(frame) && !m_Replay.Check(frame, hash)) m_Stats.replayDiverged = true;
  ++m_Stats.frames;
  GameManager* gm = GameManager::Instance();
  if (!gm) return;
  const int s = static_cast<int>(gm->GameState());
  // Counts on entering a state, so a GameOver lasting 100 frames is one death.
  if (s != m_LastState) {
    if (gm->GameState() == GameState::LevelPassed) ++m_Stats.levelsPassed;
    if (gm->GameState() == GameState::GameOver) ++m_Stats.deaths;
    m_LastState = s;
  }
}

bool FrameDriver::ShouldStop() const {
  if (m_Stats.replayDiverged) return true;
  if (m_Cl.frames && m_Stats.frames >= *m_Cl.frames) return true;
  if (m_Cl.seconds && static_cast<double>(m_Stats.frames) / 60.0 >= *m_Cl.seconds) return true;
  if (m_Cl.levels && m_Stats.levelsPassed >= *m_Cl.levels) return true;
  if (m_Cl.deaths && m_Stats.deaths >= *m_Cl.deaths) return true;
  return false;
}
