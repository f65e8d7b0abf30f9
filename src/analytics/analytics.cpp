/*
 * Turns level and stage progress into events for two services. The level start, pass and fail
 * reports read the stored level number, skip the social service until it is initialised, and hand
 * their event to the analytics service either way. They share two pieces of state: the start time,
 * from which a pass works out its duration, and the failure count, which a fail raises, the next
 * start reports and a pass clears. One registered instance does the sending, and it also brings up
 * the social service.
 */
#include "analytics/analytics.h"

#include <string>

#include "config/config.h"
#include "engine/core/log.h"
#include "engine/scene/world.h"
#include "engine/serial/type_registry.h"
#include "engine/services/analytics.h"
#include "engine/services/social.h"
#include "engine/time/time.h"
#include "shared/registry.h"

namespace Varnox {

// The pointer is shared by all worlds, so `world` matters only when no sender is registered. The
// return relies on AddComponent running OnCreate before it comes back.
Analytics* Analytics::Instance(engine::World& world) {
  if (!m_Instance) {
    engine::GameObject* obj = world.CreateObject("Analytics");
    obj->AddComponent<Analytics>();  // its OnCreate registers it
  }
  return m_Instance;
}

void Analytics::OnCreate() {
  if (!m_Instance) {
    m_Instance = this;
  } else {
    // A second sender gives up its whole object and leaves m_Instance on the first. The
    // comparisons in OnStart and OnDestroy then keep it from starting the service or clearing the
    // pointer.
    GetWorld().Destroy(&Object());
  }
  GetWorld().DontDestroyOnLoad(&Object());
}

void Analytics::OnStart() {
  if (m_Instance == this) StartSocialService();
}

void Analytics::OnDestroy() {
  if (m_Instance == this) m_Instance = nullptr;
}

void Analytics::OnApplicationPause(bool paused) {
  if (!paused) StartSocialService();
}

// An initialised service is activated at once; otherwise activation waits for SetInit, which tests
// IsInitialized again so that a completion without success activates nothing.
void Analytics::StartSocialService() {
  engine::SocialService& social = *GetWorld().Services().social;
  if (social.IsInitialized()) {
    social.ActivateApp();
    return;
  }
  // The service may answer after this sender is gone: the handlers hold a checked handle.
  const engine::Ref<Analytics> self(this);
  social.Init(
      [self] {
        if (Analytics* a = self.Get()) a->SetInit();
      },
      [self](bool isGameShown) {
        if (Analytics* a = self.Get()) a->OnGameHidden(isGameShown);
      });
}

void Analytics::SetInit() {
  engine::SocialService& social = *GetWorld().Services().social;
  if (social.IsInitialized()) social.ActivateApp();
}

void Analytics::SendStartLevel() {
  const int level = Registry::CurrentLevelNo();
  engine::SocialService& social = *GetWorld().Services().social;
  if (social.IsInitialized()) social.LogAppEvent("StartLevel", std::nullopt, LevelText(level));
  GetWorld().Services().analytics->LevelStarted(level, nullptr);
  m_LevelStartTime = static_cast<float>(GetWorld().GetTime().GameTime());
  // The count is read here but not cleared, so it grows until a pass: fail, start sends 1; fail,
  // start sends 2; after a pass the next start sends no retry event.
  if (m_RetryLevelCounter > 0) SendRetryLevelEvent(m_RetryLevelCounter);
  if (m_DebugEnabled) engine::Log::Infof("Analytics.Send{}-level: {}", "StartLevel", level);
}

void Analytics::SendRetryLevelEvent(int retryLevel) {
  const int level = Registry::CurrentLevelNo();
  engine::SocialService& social = *GetWorld().Services().social;
  if (social.IsInitialized()) {
    social.LogAppEvent("RetryLevel", static_cast<float>(retryLevel),
                       engine::EventParams().SetInt("Level", level).SetInt("RetryCount", retryLevel));
  }
  if (m_DebugEnabled) engine::Log::Infof("Analytics.Send{}-RetryCount:{} Level: {}", "RetryLevel", retryLevel, level);
}

void Analytics::SendPassLevel() {
  const int level = Registry::CurrentLevelNo();
  // A start at 12.5 and a pass at 40.0 give 27.5. The start time is 0 until the first
  // SendStartLevel, so a pass before it would report the whole game clock.
  const float duration = static_cast<float>(GetWorld().GetTime().GameTime()) - m_LevelStartTime;
  engine::SocialService& social = *GetWorld().Services().social;
  if (social.IsInitialized()) social.LogAppEvent("PassLevel", duration, LevelText(level));
  GetWorld().Services().analytics->LevelCompleted(level,
                                                  m_DurationParams.SetDouble("Duration", static_cast<double>(duration)));
  m_RetryLevelCounter = 0;
  if (m_DebugEnabled) engine::Log::Infof("Analytics.Send{}-level-duration: {} - {}", "PassLevel", level, duration);
}

void Analytics::SendFailLevel() {
  const int level = Registry::CurrentLevelNo();
  engine::SocialService& social = *GetWorld().Services().social;
  if (social.IsInitialized()) social.LogAppEvent("FailLevel", std::nullopt, LevelText(level));
  GetWorld().Services().analytics->LevelFailed(level, nullptr);
  // Stops at INT32_MAX, because overflowing a signed integer is undefined.
  if (m_RetryLevelCounter < INT32_MAX) ++m_RetryLevelCounter;
  if (m_DebugEnabled) engine::Log::Infof("Analytics.Send{}-level: {}", "FailLevel", level);
}

const engine::EventParams& Analytics::LevelText(int level) {
  return m_LevelParams.SetString("Level", std::to_string(level));
}

int Analytics::CurrentStageIndex() { return StageIndexSource ? StageIndexSource() : -1; }

void Analytics::SendStageEvent(const char* eventName, int stageNumber) {
  const std::string levelStage = std::to_string(Registry::CurrentLevelNo()) + "-" + std::to_string(stageNumber);
  engine::SocialService& social = *GetWorld().Services().social;
  if (social.IsInitialized())
    social.LogAppEvent(eventName, std::nullopt, engine::EventParams().SetString("LevelStage", levelStage));
  if (m_DebugEnabled) engine::Log::Infof("Analytics.Send{}-levelStage: {}", eventName, levelStage);
}

// Start and fail turn the 0-based index into a 1-based number: index 0 on level 12 is sent as
// "12-1", and with no index source -1 becomes "12-0". SendPassStage sends its argument unchanged.
void Analytics::SendStartStage() { SendStageEvent("StartStage", CurrentStageIndex() + 1); }
void Analytics::SendPassStage(int stageIndex) { SendStageEvent("PassStage", stageIndex); }
void Analytics::SendFailStage() { SendStageEvent("FailStage", CurrentStageIndex() + 1); }

void Analytics::SendTestName() {
  engine::SocialService& social = *GetWorld().Services().social;
  if (!social.IsInitialized()) return;
  // Read at the moment of the call, so a name that arrives later needs another call to be sent.
  const auto& testName = Config::Instance().GetTestName();
  if (!testName || testName->empty()) return;
  social.LogAppEvent("RemoteConfigTestName", std::nullopt, engine::EventParams().SetString("TestName", *testName));
  GetWorld().Services().analytics->Custom("RemoteConfigTestName", Registry::CurrentLevelNo(),
                                       engine::EventParams().SetString("TestName", *testName));
  if (m_DebugEnabled) engine::Log::Info("Analytics.SendTestName");
}

PP_COMPONENT_TYPE(Analytics) {}

}  // namespace Varnox
