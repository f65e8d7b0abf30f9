#pragma once
// The analytics sender: reports level starts, passes, failures and retries to the analytics
// service and the social-network service, and brings the social service up at start and on every
// return to the foreground. It lives on an object of its own ("Analytics") that survives scene
// loads, created by the first use of Instance(world).
//
// Events (the social one only while the social service reports itself initialised):
//   SendStartLevel   social "StartLevel" {"Level": level as text}; analytics level started;
//                    then, after a failure, SendRetryLevelEvent(failures so far)
//   SendRetryLevelEvent  social "RetryLevel", value = count, {"Level": int, "RetryCount": int}
//   SendPassLevel    social "PassLevel", value = duration, {"Level": text}; analytics level
//                    completed {"Duration": duration}; the failure count goes back to 0
//   SendFailLevel    social "FailLevel" {"Level": text}; analytics level failed; count + 1
//   SendStartStage / SendPassStage / SendFailStage  social "StartStage" / "PassStage" /
//                    "FailStage" {"LevelStage": "<level>-<stage>"}
//   SendTestName     social "RemoteConfigTestName" {"TestName"}; analytics custom event of the
//                    same name; only while the social service is initialised
// The level is the stored current level number at the moment of sending; durations are seconds
// of game time (they run slower while time is slowed).
#include <cstdint>
#include <functional>

#include "engine/scene/component.h"
#include "engine/services/analytics.h"

namespace Varnox {

class Analytics : public engine::Component {
 public:
  // The registered sender; creates the "Analytics" object in `world` first when there is none.
  [[nodiscard]] static Analytics* Instance(engine::World& world);

  void Init() {}
  void SendStartLevel();
  void SendRetryLevelEvent(int retryLevel);
  void SendPassLevel();
  void SendFailLevel();
  void SendStartStage();
  void SendPassStage(int stageIndex);
  void SendFailStage();
  void SendTestName();
  // Completion handler of the social service's initialisation.
  void SetInit();
  // The platform's pause notification: a return to the foreground (false) restarts or
  // re-activates the social service; pausing does nothing.
  void OnApplicationPause(bool paused) override;

  [[nodiscard]] int32_t RetryLevelCounter() const { return m_RetryLevelCounter; }
  // The live level's 0-based stage index for the stage reports (-1 without one): the game manager,
  // which owns the current level, installs it while it lives.
  static inline std::function<int()> StageIndexSource;
  // When on, every send also writes a diagnostic info line. Off unless a developer switches it on.
  [[nodiscard]] bool DebugEnabled() const { return m_DebugEnabled; }
  void SetDebugEnabled(bool enabled) { m_DebugEnabled = enabled; }

  Analytics() {
    m_LevelParams.Reserve(1);
    m_DurationParams.Reserve(1);
  }

  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;

 private:
  void StartSocialService();
  void OnGameHidden(bool isGameShown) {}
  void SendStageEvent(const char* eventName, int stageNumber);
  // {"Level": "<level>"}, in the kept set (valid until the next call).
  [[nodiscard]] const engine::EventParams& LevelText(int level);
  [[nodiscard]] static int CurrentStageIndex();

  static inline Analytics* m_Instance = nullptr;
  int32_t m_RetryLevelCounter = 0;
  bool m_DebugEnabled = false;
  float m_LevelStartTime = 0.0f;  // game-clock seconds of the last level start
  // The level events' parameter sets, kept from send to send: each holds one key whose value is
  // replaced in place, so a send after the first takes no memory for them.
  engine::EventParams m_LevelParams;     // {"Level": "<level>"}
  engine::EventParams m_DurationParams;  // {"Duration": <seconds>}
};
PP_COMPONENT_TYPE(Analytics);

}  // namespace Varnox
