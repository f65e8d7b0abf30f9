#include "game/game_manager.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "analytics/analytics.h"
#include "engine/core/block_heap.h"
#include "engine/core/composite_format.h"
#include "engine/core/log.h"
#include "engine/graphics/mesh_renderer.h"
#include "engine/scene/world.h"
#include "engine/serial/object_template.h"
#include "engine/serial/resource_store.h"
#include "engine/serial/type_registry.h"
#include "engine/services/app_settings.h"
#include "engine/services/trace.h"
#include "game/level.h"
#include "game/level_info.h"
#include "shared/debug_options_customization.h"
#include "shared/game_services.h"
#include "shared/registry.h"
#include "util/extensions.h"

namespace {

constexpr float kGameOverDelaySeconds = 1.0f;
constexpr int kTargetFrameRate = 60;
constexpr const char* kGameOverMethod = "GameOver";

}  // namespace

// ---- creation and frames ----

void GameManager::OnCreate() {
  m_Instance = this;
  Varnox::Analytics::StageIndexSource = [] {
    const GameManager* gm = GameManager::Instance();
    const ::Level* level = gm ? gm->CurrentLevel.Get() : nullptr;
    return level ? level->CurrentStageIndex : -1;
  };
  MainCamera = engine::Camera::MainCamera(GetWorld());
  SetGameState(::GameState::MainMenu);
  engine::AppSettingsService& appSettings = *GetWorld().Services().appSettings;
  appSettings.SetTargetFrameRate(kTargetFrameRate);
  appSettings.SetTouchesAsMouse(true);
  // The balance in memory is the stored one from the start: a payout before any level could
  // load must add to what the player has, never overwrite it.
  Registry::CheckStoredValues();
  Registry::PrepareSaves();
  CoinCount = Registry::CoinCount();
  m_LevelCount = ReadLevelCount();
  LoadLevels();
  // A refill lists at most every active level: with room for them all, the refill in the frame
  // that passes a level takes no memory.
  m_RecurringLevels.reserve(m_ActiveLevels.size());
  DebugOptionsCustomization::AddOptionRange("Level", 1.0, static_cast<double>(m_ActiveLevels.size()));
}

void GameManager::OnUpdate() {
  if (!FirstUpdate) return;
  const int level = Registry::CurrentLevelNo();
  if (!GoTo(level, StoredPreferredIndex(level))) SetLevelLoadError(m_GoToError);
  FirstUpdate = false;
}

void GameManager::OnDestroy() {
  if (m_Instance != this) return;
  m_Instance = nullptr;
  Varnox::Analytics::StageIndexSource = nullptr;
}

int GameManager::ReadLevelCount() const {
  const auto info = ::LevelInfo::Load(GetWorld().Resources(), LevelInfo);
  if (!info) {
    engine::Log::Errorf("GameManager: no level catalogue (the info \"{}\" is unusable); no level can be loaded",
                        LevelInfo);
    return 0;
  }
  return info->LevelCount;
}

// ---- state ----

void GameManager::SetGameState(::GameState state) {
  m_GameState = state;
  if (engine::Trace& trace = *GetWorld().Services().trace; trace.IsOpen()) trace.Event("state", {{"state", ToString(state)}});
  switch (state) {
    case ::GameState::GameOver: Varnox::Analytics::Instance(GetWorld())->SendFailLevel(); break;
    case ::GameState::LevelPassed: Varnox::Analytics::Instance(GetWorld())->SendPassLevel(); break;
    case ::GameState::Playing: Varnox::Analytics::Instance(GetWorld())->SendStartLevel(); break;
    case ::GameState::MainMenu:
    case ::GameState::Loading: break;
  }
  if (GameStateChanged.HasSubscribers()) GameStateChanged.Invoke(m_GameState);
}

void GameManager::ProgressGame() {
  switch (m_GameState) {
    case ::GameState::MainMenu:
      // Without a level there is nothing to start: the error stays on screen.
      if (m_LevelLoadError.empty()) SetGameState(::GameState::Playing);
      break;
    case ::GameState::Loading: break;
    case ::GameState::Playing: {
      // The state goes first: the pass report and the level-passed panel name the level just done.
      SetGameState(::GameState::LevelPassed);
      const int level = Registry::CurrentLevelNo();
      m_NextLevel = PrepareNextLevel(level < std::numeric_limits<int>::max() ? level + 1 : level);
      break;
    }
    case ::GameState::LevelPassed: {
      // A game over scheduled during the level just passed must not end the next one.
      CancelInvoke(kGameOverMethod);
      const NextLevel next = m_NextLevel.value_or(NextLevel{Registry::CurrentLevelNo(), -1, ""});
      if (!next.error.empty()) {
        SetLevelLoadError(next.error);
      } else if (GoTo(next.number, next.index)) {
        SetGameState(::GameState::Playing);
      } else {
        SetLevelLoadError(m_GoToError);
      }
      break;
    }
    case ::GameState::GameOver: StartRoutine(RestartRoutine()); break;
  }
}

engine::Routine GameManager::RestartRoutine() {
  SetGameState(::GameState::Loading);
  co_await engine::NextFrame{};
  // A second death of the failed life may still have a game over pending: it must not end the
  // reloaded level.
  CancelInvoke(kGameOverMethod);
  // GoTo destroys the failed level only once the template to reload is usable.
  const int level = Registry::CurrentLevelNo();
  if (!GoTo(level, StoredPreferredIndex(level))) {
    SetLevelLoadError(m_GoToError);
    co_return;
  }
  SetGameState(::GameState::Playing);
}

void GameManager::GameOverAfterASecond() { Invoke(kGameOverMethod, kGameOverDelaySeconds); }

void GameManager::GameOver() {
  if (m_GameState == ::GameState::Playing) SetGameState(::GameState::GameOver);
}

void GameManager::Restart() {
  const int level = Registry::CurrentLevelNo();
  const int preferred = StoredPreferredIndex(level);
  CancelInvoke(kGameOverMethod);
  if (!GoTo(level, preferred)) {
    SetLevelLoadError(m_GoToError);
    return;
  }
  SetGameState(::GameState::Playing);
}

void GameManager::SetLevelLoadError(std::string error) {
  if (error == m_LevelLoadError) return;
  m_LevelLoadError = std::move(error);
  if (LevelLoadErrorChanged.HasSubscribers()) LevelLoadErrorChanged.Invoke();
}

int GameManager::StoredPreferredIndex(int levelNumber) const {
  if (int64_t{levelNumber} <= static_cast<int64_t>(m_ActiveLevels.size())) return -1;
  const int stored = Registry::ExtendedLevelLastIndex();
  return stored >= 0 ? stored : -1;
}

// ---- coins ----

void GameManager::UpdateCoins(int coins, bool updateRegistry) {
  CoinCount = coins;
  if (updateRegistry) {
    Registry::SetCoinCount(coins);
    Registry::Save();
  }
  GetWorld().Services().trace->Event("coins", {{"balance", CoinCount}});
  if (OnCoinUpdated.HasSubscribers()) OnCoinUpdated.Invoke();
}

void GameManager::UpdateCoinsDiff(int coinDiff, bool updateRegistry) {
  const int64_t sum = int64_t{CoinCount} + coinDiff;
  if (sum < 0) return;
  if (sum > std::numeric_limits<int>::max()) {
    engine::Log::Errorf(
        "GameManager: a balance of {} coins plus {} does not fit in the coin count; the change is refused", CoinCount,
        coinDiff);
    return;
  }
  UpdateCoins(static_cast<int>(sum), updateRegistry);
}

// ---- screen presets ----

void GameManager::SetResolutionPreset(::ResolutionPreset preset) {
  m_ResolutionPreset = preset;
  if (const auto size = ResolutionOf(preset)) SetResolution(size->Width, size->Height);
}

void GameManager::SetResolution(int width, int height) {
  if (m_ScreenSizeHandler) {
    m_ScreenSizeHandler(width, height);
  } else {
    GameServices().appSettings->SetScreenSize(width, height, true);
  }
}

void GameManager::SetScreenSizeHandler(std::function<void(int, int)> handler) {
  m_ScreenSizeHandler = std::move(handler);
}

// ---- level catalogue ----

std::string GameManager::LevelPath(int levelNumber) {
  return engine::CompositeFormat("{0}/Level{1:000}", LevelFolder, levelNumber);
}

void GameManager::LoadLevels() {
  std::vector<std::string> defaults;
  defaults.reserve(static_cast<size_t>(m_LevelCount));
  for (int i = 1; i <= m_LevelCount; ++i) defaults.push_back(LevelPath(i));
  m_ActiveLevels = defaults;
  // The remote order counts only when the configuration has been read before the catalogue is built.
  if (const auto& remote = Varnox::Config::Instance().GetLevelData()) m_LevelData = remote;
  if (!m_LevelData || !m_LevelData->LevelOrder) return;
  std::vector<std::string> ordered;
  for (const int32_t number : *m_LevelData->LevelOrder)
    if (number >= 1 && number <= m_LevelCount) ordered.push_back(LevelPath(number));
  if (ordered.size() < kMinRemoteLevelCount) {
    if (!m_LevelData->LevelOrder->empty())
      engine::Log::Infof(
          "GameManager: the remote level order names {} playable levels (fewer than {}); the default order plays",
          ordered.size(), kMinRemoteLevelCount);
    return;
  }
  engine::Log::Infof("GameManager: the remote level order plays {} levels, from {}", ordered.size(), ordered.front());
  m_ActiveLevels = std::move(ordered);
}

void GameManager::RefillRecurringLevels() {
  const int count = static_cast<int>(m_ActiveLevels.size());
  if (count == 0) return;
  const int64_t wanted = m_LoopAllLevels ? 0 : int64_t{m_LoopStartLevel} - 1;
  const int first = static_cast<int>(std::clamp<int64_t>(wanted, 0, count - 1));
  if (first != wanted && !m_LoopStartReported) {
    engine::Log::Errorf("GameManager: LoopStartLevel {} lies outside the {} active levels; levels recur from level {}",
                        m_LoopStartLevel, count, first + 1);
    m_LoopStartReported = true;
  }
  for (int i = first; i < count; ++i) m_RecurringLevels.push_back(i);
  Varnox::Extensions::Shuffle(m_RecurringLevels);
}

std::string GameManager::NoTemplateError(int levelNumber) const {
  // Only an empty catalogue leaves no template to choose (the recurring list refills from it).
  return fmt::format("Level {}: the level catalogue \"{}\" lists no level to play", levelNumber, LevelInfo);
}

int GameManager::DrawRecurringLevel() {
  if (m_RecurringLevels.empty()) RefillRecurringLevels();
  if (m_RecurringLevels.empty()) return -1;
  const int drawn = m_RecurringLevels.back();
  m_RecurringLevels.pop_back();
  return drawn;
}

int GameManager::GetLevelIndex(int levelNumber) {
  const int64_t index = std::max<int64_t>(int64_t{levelNumber} - 1, 0);
  if (index < static_cast<int64_t>(m_ActiveLevels.size())) return static_cast<int>(index);
  const int drawn = DrawRecurringLevel();
  if (drawn < 0) return -1;
  Registry::SetExtendedLevelLastIndex(drawn);
  Registry::Save();
  return drawn;
}

GameManager::NextLevel GameManager::PrepareNextLevel(int levelNumber) {
  NextLevel next{levelNumber, -1, ""};
  const bool recurring = int64_t{levelNumber} > static_cast<int64_t>(m_ActiveLevels.size());
  next.index = recurring ? DrawRecurringLevel() : std::max(levelNumber, 1) - 1;
  if (next.index < 0) {
    next.error = NoTemplateError(levelNumber);
  } else if (!FindLevelTemplate(m_ActiveLevels[static_cast<size_t>(next.index)])) {
    next.error = fmt::format("Level {}: {}", levelNumber, m_GoToError);
  }
  if (!next.error.empty()) {
    // Storing the raised number would make every later launch start on a level it cannot load.
    engine::Log::Errorf("GameManager: level {} cannot be loaded; level {} stays the stored level", levelNumber,
                        Registry::CurrentLevelNo());
    return next;
  }
  Registry::SetCurrentLevelNo(levelNumber);
  if (recurring) Registry::SetExtendedLevelLastIndex(next.index);
  Registry::Save();
  return next;
}

std::shared_ptr<const engine::ObjectTemplate> GameManager::FindLevelTemplate(const std::string& path) {
  if (const auto it = m_LevelTemplateCache.find(path); it != m_LevelTemplateCache.end()) return it->second;
  auto loaded = GetWorld().Resources().LoadTemplate(path);
  if (!loaded) {
    m_GoToError = GetWorld().Resources().LastError();
    return nullptr;
  }
  if (loaded->IsScene()) {
    m_GoToError = loaded->File() + ": a scene, not an object template; it cannot be a level";
    engine::Log::Error(m_GoToError);
    return nullptr;
  }
  if (std::string problem = ::Level::CheckTemplate(GetWorld().Types(), *loaded); !problem.empty()) {
    engine::Log::Error(problem);
    m_GoToError = std::move(problem);
    return nullptr;
  }
  m_LevelTemplateCache.emplace(path, loaded);
  return loaded;
}

// The old level is freed now, before the next one is built, rather than at the end of the frame:
// one level in memory at a time, and the new one is made in the memory the old one leaves (a
// level change is bound by memory traffic). GoTo runs from routines, UI clicks, timed
// invocations and OnUpdate, never from inside a physics step, and everything those walks hold
// is either a handle or skips what the sweep nulls.
void GameManager::DestroyCurrentLevel() {
  if (::Level* level = CurrentLevel.Get()) GetWorld().Destroy(&level->Object());
  CurrentLevel = nullptr;
  GetWorld().SweepDestroyed();
}

bool GameManager::GoTo(int levelNumber, int preferredLevelIndex) {
  const int count = static_cast<int>(m_ActiveLevels.size());
  const int index =
      preferredLevelIndex >= 0 && preferredLevelIndex < count ? preferredLevelIndex : GetLevelIndex(levelNumber);
  if (index < 0 || index >= count) {
    m_GoToError = NoTemplateError(levelNumber);
    return false;
  }
  const std::string& path = m_ActiveLevels[static_cast<size_t>(index)];
  // Found before anything is destroyed: a missing template leaves the current level in place.
  const auto levelTemplate = FindLevelTemplate(path);
  if (!levelTemplate) {
    engine::Log::Errorf("GameManager: level {} has no usable template at \"{}\"; the current level stays", levelNumber,
                        path);
    m_GoToError = fmt::format("Level {}: {}", levelNumber, m_GoToError);
    return false;
  }
  DestroyCurrentLevel();
  engine::GameObject* root = levelTemplate->Instantiate(GetWorld());
  if (!root) {
    engine::Log::Errorf("GameManager: the template \"{}\" of level {} could not be built", path, levelNumber);
    m_GoToError = fmt::format("Level {}: the template \"{}\" could not be built", levelNumber, path);
    return false;
  }
  // Room in the recycling heap for what play makes (a death's ragdoll, new contact pairs), so it
  // never waits for the system allocator.
  constexpr size_t kPlayHeapRoom = 128 * 1024;
  engine::BlockKeepRoom(kPlayHeapRoom);
  Registry::SetCurrentLevelNo(levelNumber);
  m_NextLevel.reset();
  SetLevelLoadError("");
  // FindLevelTemplate accepts only templates whose root carries a Level.
  CurrentLevel = root->GetComponent<::Level>();
  if (engine::Trace& trace = *GetWorld().Services().trace; trace.IsOpen())
    trace.Event("level_loaded", {{"level", levelNumber}, {"template", path}, {"index", index}});
  CoinCount = Registry::CoinCount();
  if (::Level* level = CurrentLevel.Get()) {
    level->SourceTemplate = levelTemplate;
    if (OnCoinUpdated.HasSubscribers()) OnCoinUpdated.Invoke();
    if (LevelLoaded.HasSubscribers()) LevelLoaded.Invoke();
  }
  if (PlayerResetHook) PlayerResetHook();
  return true;
}

// ---- registration ----

PP_COMPONENT_TYPE(GameManager) {
  t.Field("GameplayStyles", &GameManager::GameplayStyles);
  t.Field("LevelInfo", &GameManager::LevelInfo);
  t.Field("LoopAllLevels", &GameManager::m_LoopAllLevels);
  t.Field("LoopStartLevel", &GameManager::m_LoopStartLevel);
  t.Method("ProgressGame", &GameManager::ProgressGame);
  t.Method("GameOver", &GameManager::GameOver);
  t.Method("GameOverAfterASecond", &GameManager::GameOverAfterASecond);
  t.Method("Restart", &GameManager::Restart);
}
