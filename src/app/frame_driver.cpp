#include "frame_driver.h"

#include "engine/scene/world.h"
#include "game/game_manager.h"
#include "shared/game_state.h"

bool FrameDriver::Open() {
  if (!m_Cl.recordFile.empty() && !m_Recorder.Open(m_Cl.recordFile)) return false;
  if (!m_Cl.replayFile.empty() && !m_Replay.Load(m_Cl.replayFile)) return false;
  return true;
}

void FrameDriver::BeforeStep() {
  if (m_Cl.autoplay) m_AutoPlayer.BeforeFrame();
  m_Replay.Feed(m_World.GetTime().frameCount + 1, m_World.GetInput());
}

void FrameDriver::AfterStep() {
  m_Recorder.Write(m_World.GetTime().frameCount, m_World.GetInput().FrameEvents());
  ++m_Stats.frames;
  GameManager* gm = GameManager::Instance();
  if (!gm) return;
  const int s = static_cast<int>(gm->GameState());
  if (s != m_LastState) {
    if (gm->GameState() == GameState::LevelPassed) ++m_Stats.levelsPassed;
    if (gm->GameState() == GameState::GameOver) ++m_Stats.deaths;
    m_LastState = s;
  }
}

bool FrameDriver::ShouldStop() const {
  if (m_Cl.frames && m_Stats.frames >= *m_Cl.frames) return true;
  if (m_Cl.seconds && static_cast<double>(m_Stats.frames) / 60.0 >= *m_Cl.seconds) return true;
  if (m_Cl.levels && m_Stats.levelsPassed >= *m_Cl.levels) return true;
  if (m_Cl.deaths && m_Stats.deaths >= *m_Cl.deaths) return true;
  return false;
}
