#pragma once
// What the app does around every World::Step, windowed or headless: the built-in player, input
// replay and recording, and the counts for the stop conditions and the summary.
#include <cstdint>

#include "auto_player.h"
#include "command_line.h"
#include "input_record.h"

namespace engine {
class World;
}

struct RunStats {
  int64_t frames = 0;
  int levelsPassed = 0;
  int deaths = 0;
  double wallSeconds = 0.0;
  bool replayDiverged = false;  // a replayed frame's state hash differed from the recording's
};

// The hash a recording keeps every few frames: every transform and the game time (World::StateHash),
// the game state and the coin balance in memory.
[[nodiscard]] uint64_t GameStateHash(const engine::World& world);

class FrameDriver {
 public:
  // `replay` is the loaded --replay stream (empty without one); `seed` seeds the built-in
  // player's own random draws (its aim's scatter).
  FrameDriver(engine::World& world, const CommandLine& cl, InputReplay replay = {}, uint64_t seed = 1)
      : m_World(world),
        m_Cl(cl),
        m_AutoPlayer(world, PlayerSkill::Preset(cl.autoplaySkill).value_or(PlayerSkill::Expert()), seed),
        m_Replay(std::move(replay)) {}
  // Starts the recording, when asked for, with `header`. False (with an error line) when it
  // cannot be written.
  bool Open(const RecordingHeader& header);
  void BeforeStep();
  void AfterStep();
  // Stop conditions of the command line: frames, seconds (of 60 fps frames), levels passed,
  // deaths; and a replay whose state differs from its recording.
  [[nodiscard]] bool ShouldStop() const;
  [[nodiscard]] RunStats& Stats() { return m_Stats; }

 private:
  engine::World& m_World;
  const CommandLine& m_Cl;
  AutoPlayer m_AutoPlayer;
  InputRecorder m_Recorder;
  InputReplay m_Replay;
  RunStats m_Stats;
  int m_LastState = 0;
};
