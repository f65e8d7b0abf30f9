/*
 * Drives the whole game without a display: it builds a temporary asset folder, launches the game
 * scene on it, feeds in pointer input and steps frames, then reads results from live objects and
 * the trace. Levels have to be written before a launch, since the launched world loads from that
 * folder. Press, MoveTo and Release only queue an event, so nothing reacts until a later Step. The
 * scene accessors look objects up afresh on each call, so what they return belongs to the current
 * world and should not be kept across a relaunch.
 */
#include "gameplay/game_rig.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "analytics/analytics.h"
#include "engine/core/random.h"
#include "engine/scene/world.h"
#include "engine/serial/resource_store.h"
#include "engine/ui/ui_system.h"
#include "game/game_manager.h"
#include "game/game_setup.h"
#include "game/level.h"
#include "gameplay/npc_controller.h"
#include "gameplay/npc_manager.h"
#include "gameplay/player_controller.h"
#include "screen_aim.h"
#include "test_paths.h"

namespace gameplay {
namespace {

const std::filesystem::path kFixtures = std::filesystem::path(testutil::FixturesDir()) / "gameplay";

std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::filesystem::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

// Exceptions are off, so malformed text gives a discarded value, in which Str and Num simply find
// no member.
nlohmann::json Parse(const std::string& line) { return nlohmann::json::parse(line, nullptr, false); }

// Depth first: a child is tested before its own descendants, and those before its next sibling.
// The starting transform itself is not tested.
engine::GameObject* FindIn(engine::Transform& t, std::string_view name) {
  for (engine::Transform* child : t.Children()) {
    engine::GameObject& obj = child->Object();
    // Skipping a destroyed object also drops its whole subtree from the search.
    if (obj.IsDestroyed()) continue;
    if (obj.Name() == name) return &obj;
    if (engine::GameObject* found = FindIn(*child, name)) return found;
  }
  return nullptr;
}

}  // namespace

// ---- TraceEvent ----

int64_t TraceEvent::Frame() const { return Parse(m_Line).value("frame", int64_t{-1}); }
double TraceEvent::Time() const { return Parse(m_Line).value("t", -1.0); }

std::string TraceEvent::Str(std::string_view key) const {
  const auto doc = Parse(m_Line);
  const auto it = doc.find(key);
  return it != doc.end() && it->is_string() ? it->get<std::string>() : std::string();
}

double TraceEvent::Num(std::string_view key) const {
  const auto doc = Parse(m_Line);
  const auto it = doc.find(key);
  // Integers count as numbers and are widened to double. NaN equals nothing, so an equality check
  // on an absent member fails instead of matching a default such as 0.
  return it != doc.end() && it->is_number() ? it->get<double>() : std::numeric_limits<double>::quiet_NaN();
}

// ---- set-up ----

GameRig::GameRig(RigOptions options) : m_Options(std::move(options)), m_Game(m_Options.seed, m_Options.disk) {
  // mkdtemp overwrites the X characters in place, so the buffer must be writable and holds the
  // real path afterwards. Each rig gets a folder of its own.
  std::string pattern = (std::filesystem::temp_directory_path() / "pp_gameplay_XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed for " + pattern);
  m_Root = pattern;
  // The real assets, but for the level catalogue, which each test writes itself.
  for (const auto& entry : std::filesystem::directory_iterator(testutil::AssetsDir())) {
    const std::string name = entry.path().filename().string();
    // These two must not be links: WriteLevel and WriteLevelInfo would then write through them
    // into the real assets.
    if (name == "Levels" || name == "LevelInfo.json") continue;
    std::filesystem::create_directory_symlink(entry.path(), m_Root / name);
  }
  std::filesystem::create_directories(m_Root / "Levels");
  // Fixture levels may use the fixture folder's templates as "gameplay/<name>".
  std::filesystem::create_directory_symlink(kFixtures, m_Root / "gameplay");

  // Saved before any launch, so the game meets these as values from an earlier run and Relaunch
  // does not count them as unsaved.
  for (const auto& [key, value] : m_Options.storedValues) Prefs().SetInt(key, value);
  Prefs().Save();
  m_Log = std::make_unique<engine::LogCapture>();
}

GameRig::~GameRig() {
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor. remove_all
  // deletes the symlinks without following them, so the assets behind them stay.
  std::filesystem::remove_all(m_Root, ec);
}

// ---- levels ----

std::string GameRig::FixtureText(const std::string& name) { return ReadFile(kFixtures / (name + ".json")); }

std::string GameRig::FixtureWithWallet(const std::string& name, const std::string& carrier, float wallet) {
  nlohmann::json level = nlohmann::json::parse(FixtureText(name));
  for (auto& child : level["children"]) {
    // Only direct children of the level are considered, and the first one with the name is
    // changed.
    if (child.value("name", "") != carrier) continue;
    // If the child has no overrides, operator[] creates a null, which push_back turns into an
    // array.
    child["overrides"].push_back({{"path", ""}, {"component", "NPCManager"}, {"fields", {{"m_TotalMoney", wallet}}}});
    return level.dump(1);
  }
  throw std::runtime_error("the fixture " + name + " has no carrier " + carrier);
}

void GameRig::WriteLevel(int number, const std::string& json) {
  WriteFile(m_Root / (GameManager::LevelPath(number) + ".json"), json);
}

void GameRig::WriteLevelInfo(int levelCount) {
  WriteFile(m_Root / "LevelInfo.json", "{\"LevelCount\": " + std::to_string(levelCount) + ", \"LastUpdated\": 0}");
}

void GameRig::UseFixtureLevels(const std::vector<std::string>& fixtures) {
  // Levels count from 1 while the list counts from 0: three fixtures become Level001 to Level003
  // with a LevelCount of 3.
  for (size_t i = 0; i < fixtures.size(); ++i) WriteLevel(static_cast<int>(i) + 1, FixtureText(fixtures[i]));
  WriteLevelInfo(static_cast<int>(fixtures.size()));
}

// ---- the app ----

bool GameRig::LaunchScene() {
  engine::World& world = m_Game.Launch(m_Root);
  world.GetInput().screen = {540, 960, 326.0f};
  InstallGameSubsystems(world);
  if (!world.LoadSceneNow("Game")) return false;
  // What the boot scene does before the game scene: the analytics sender exists and starts the
  // social service.
  (void)Varnox::Analytics::Instance(world);
  Step();
  return true;
}

bool GameRig::Launch() {
  if (!LaunchScene()) return false;
  // Instance() is tested first because Player() throws while there is no player.
  return StepUntil([this] { return PlayerController::Instance() && Player().LastChild() != nullptr; }, 10);
}

bool GameRig::Relaunch() {
  // A relaunch reads what the last flush wrote: anything still unsaved would be lost.
  EXPECT_FALSE(Prefs().HasUnsavedChanges()) << "the store has values that a relaunch would lose";
  // The check above only records a failure, so the restart goes ahead regardless. References taken
  // from Player() or Manager() earlier belong to the old World.
  m_Game.RestartServices();
  return Launch();
}

// ---- frames ----

void GameRig::Step(int frames) {
  // The time step is fixed at 1/60 s, so frame limits are game time: 900 frames are 15 seconds.
  for (int i = 0; i < frames; ++i) World().Step(kFrame);
}

bool GameRig::StepUntil(const std::function<bool()>& done, int maxFrames) {
  for (int i = 0; i < maxFrames; ++i) {
    if (done()) return true;
    Step();
  }
  // Catches a condition that the last frame made true. With maxFrames 0 this is the only check.
  return done();
}

std::optional<TraceEvent> GameRig::StepUntilEvent(std::string_view ev, int maxFrames) {
  // The mark is taken before the first step, so events already in the trace cannot satisfy the
  // wait.
  const size_t mark = TraceMark();
  for (int i = 0; i < maxFrames; ++i) {
    Step();
    if (auto found = Events(ev, mark); !found.empty()) return found.front();
  }
  return std::nullopt;
}

bool GameRig::StepUntilState(GameState state, int maxFrames) {
  return StepUntil([&] { return State() == state; }, maxFrames);
}

// ---- the pointer ----

bool GameRig::Tap(std::string_view button) {
  auto* ui = World().GetSubsystem<engine::UiSystem>();
  if (!ui || !ui->TapButton(button)) return false;
  Step();
  return true;
}

void GameRig::Press(glm::vec2 pixel) {
  // Remembered so that Release lifts the finger where it last was.
  m_Pointer = pixel;
  World().GetInput().Queue({engine::PointerEvent::Type::Down, pixel});
}

void GameRig::MoveTo(glm::vec2 pixel) {
  m_Pointer = pixel;
  World().GetInput().Queue({engine::PointerEvent::Type::Move, pixel});
}

void GameRig::Release() { World().GetInput().Queue({engine::PointerEvent::Type::Up, m_Pointer}); }

glm::vec2 GameRig::AimOrigin() const {
  const auto& s = World().GetInput().screen;
  // On the 540 by 960 screen set in LaunchScene this is (270, 240), with y counted upwards.
  return {static_cast<float>(s.width) * 0.5f, static_cast<float>(s.height) * 0.25f};
}

glm::vec2 GameRig::ScreenOf(const glm::vec3& world) const {
  if (auto p = ScreenAim::OnScreen(World(), world)) return *p;
  const auto& s = World().GetInput().screen;
  return {static_cast<float>(s.width) * 0.5f, static_cast<float>(s.height) * 0.5f};
}

void GameRig::SteerOnto(ScreenAim& aim, const NPCController& target) {
  const engine::GameObject* marker = Player().m_TargetObject.Get();
  if (!marker) return;
  // The carrier at the marker's height, a little ahead of his middle as he walks away.
  const glm::vec3 m = marker->GetTransform().Position();
  // Both points are projected at the marker's height because perspective draws different heights
  // at different pixels. With the marker at y 1.5, a carrier at (1, 0, 10) is aimed at as (1, 1.5,
  // 10.3).
  const glm::vec3 c = target.GetTransform().Position();
  MoveTo(aim.Next(ScreenOf(m), ScreenOf({c.x, m.y, c.z + 0.3f})));
}

bool GameRig::AimAndRelease(const std::string& carrier, int maxFrames) {
  // Held as a Ref because the carrier may be destroyed while frames run; the loop then sees null
  // and gives up.
  engine::Ref<NPCController> target = Carrier(carrier);
  if (!target) return false;
  Press(AimOrigin());
  Step();
  // First clear of every carrier: the marker reports a carrier when it enters him and loses the
  // target when it leaves any, so it must leave the ridden one before it reaches the next.
  MoveTo(AimOrigin() + glm::vec2(0.0f, 40.0f));
  Step(3);
  ScreenAim aim;
  // Steering starts from where the finger is now, 40 pixels above AimOrigin, not from the original
  // press.
  aim.Begin(m_Pointer);
  for (int i = 0; i < maxFrames; ++i) {
    NPCController* npc = target.Get();
    if (!npc) break;
    SteerOnto(aim, *npc);
    Step();
    // Checked after the step, once the player has handled the move. A possible target alone is not
    // enough, as it could be another carrier.
    if (Player().m_IfTargetPossible && Player().PossibleTarget() == target.Get()) {
      Release();
      Step();
      // Being on target does not settle the result; it is true only if the release really threw
      // her.
      return Player().m_IsThrown;
    }
  }
  // Reached on timeout or when the carrier is gone. The finger is lifted so that the next aim can
  // start with a fresh press.
  Release();
  Step();
  return false;
}

bool GameRig::JumpOnto(const std::string& carrier, int maxFrames) {
  engine::Ref<NPCController> target = Carrier(carrier);
  if (!AimAndRelease(carrier)) return false;
  // A carrier destroyed in mid-flight makes the condition false without dereferencing him, so the
  // wait ends as a timeout.
  return StepUntil([&] { return target && Player().LastChild() == &target->Object(); }, maxFrames);
}

// ---- the scene ----

GameManager& GameRig::Manager() const {
  GameManager* gm = GameManager::Instance();
  if (!gm) throw std::runtime_error("no GameManager");
  return *gm;
}

PlayerController& GameRig::Player() const {
  PlayerController* p = PlayerController::Instance();
  if (!p) throw std::runtime_error("no PlayerController");
  return *p;
}

GameState GameRig::State() const { return Manager().GameState(); }

engine::GameObject* GameRig::LevelObject(std::string_view name) const {
  // Ridden carriers hang under the player, released ones under the level.
  if (Level* level = Manager().CurrentLevel.Get())
    if (engine::GameObject* found = FindIn(level->GetTransform(), name)) return found;
  // Also reached when no level is loaded. If both trees hold the name, the level's object wins.
  return FindIn(Player().GetTransform(), name);
}

NPCController* GameRig::Carrier(std::string_view name) const {
  engine::GameObject* obj = LevelObject(name);
  return obj ? obj->GetComponent<NPCController>() : nullptr;
}

NPCManager* GameRig::Wallet(std::string_view name) const {
  engine::GameObject* obj = LevelObject(name);
  // Null means either that no object has the name or that it lacks the component.
  return obj ? obj->GetComponent<NPCManager>() : nullptr;
}

engine::GameObject* GameRig::PlayerChild(std::string_view path) const {
  engine::Transform* t = Player().GetTransform().Find(path);
  return t ? &t->Object() : nullptr;
}

float GameRig::AheadOfPlayer(const engine::GameObject& obj) const {
  // Positive when the object has the larger z: an object at 12.5 with the player at 10 gives 2.5.
  return obj.GetTransform().Position().z - Player().GetTransform().Position().z;
}

// ---- what happened ----

std::vector<TraceEvent> GameRig::Events(std::string_view ev, size_t since) const {
  // Matches the raw text without parsing each line, so it relies on the trace having no space
  // after the colon. The closing quote keeps a name from matching longer ones that begin with it.
  const std::string needle = "\"ev\":\"" + std::string(ev) + "\"";
  std::vector<TraceEvent> out;
  const auto& lines = m_Game.TraceLines();
  // A mark equal to the current trace length gives an empty result.
  for (size_t i = since; i < lines.size(); ++i)
    if (lines[i].find(needle) != std::string::npos) out.emplace_back(lines[i]);
  return out;
}


}  // namespace gameplay
