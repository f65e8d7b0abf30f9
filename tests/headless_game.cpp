/*
 * Puts engine services, the game's binding to them and one World together for a test run. The
 * constructor seeds the random state and starts the services, Launch then builds a World on their
 * table, and a restart drops the World before new services replace the old ones. The preferences
 * store and the trace lines carry over from one set of services to the next.
 */
#include "headless_game.h"

#include "engine/core/random.h"
#include "engine/serial/resource_store.h"
#include "game/game_types.h"

namespace testutil {

HeadlessGame::HeadlessGame(uint64_t seed, engine::FileSystem* disk)
    : m_Prefs(disk ? std::make_unique<engine::PrefsStore>("/data/prefs.json", *disk) : std::make_unique<engine::PrefsStore>()) {
  engine::Random::InitState(seed);
  StartServices();
}

// Each user goes before the services it was built on.
HeadlessGame::~HeadlessGame() {
  m_World.reset();
  m_Trace.reset();
  m_Bound.reset();
}

void HeadlessGame::StartServices() {
  // Copied out first because the old capture goes with the next line; on the first start there is
  // none, so the list is empty.
  std::vector<std::string> lines = m_Trace ? m_Trace->Lines() : std::vector<std::string>{};
  m_Trace.reset();
  m_Bound.reset();
  m_Services = std::make_unique<engine::HeadlessServices>();
  engine::Services& table = m_Services->Table();
  table.prefs = m_Prefs.get();
  RegisterAllTypes(m_Services->Types());
  m_Bound.emplace(table);
  m_Trace = std::make_unique<engine::TraceCapture>(m_Services->Trace());
  for (std::string& line : lines) m_Trace->Push(std::move(line));
}

engine::World& HeadlessGame::Launch(const std::filesystem::path& assets) {
  m_World.reset();
  m_Services->Time() = engine::TimeState{};
  m_Services->Input() = engine::InputState{};
  m_World = std::make_unique<engine::World>(m_Services->Table());
  m_World->Resources().SetRoot(assets);
  return *m_World;
}

void HeadlessGame::RestartServices() {
  m_World.reset();
  StartServices();
}

std::vector<std::string> HeadlessGame::SocialNames() const {
  std::vector<std::string> out;
  for (const auto& e : m_Services->Social().events) out.push_back(e.name);
  return out;
}

std::vector<engine::AnalyticsCall> HeadlessGame::AnalyticsCalls() const {
  std::vector<engine::AnalyticsCall> out;
  for (const auto& e : m_Services->Analytics().events) out.push_back(e.call);
  return out;
}

}  // namespace testutil
