#pragma once
// A headless rig for scene tests of the whole game: the real "Game" scene over the real assets,
// with the levels of a test (fixtures of tests/fixtures/gameplay) in place of the authored ones,
// on the headless game (headless_game.h: recording backends, a memory preferences store, the
// trace). Everything the player does goes through the pointer: button taps, presses, drags and
// releases.
//
//   GameRig rig;
//   rig.UseFixtureLevels({"PassLevel"});        // Levels/Level001 and a LevelInfo of 1
//   ASSERT_TRUE(rig.Launch());                  // scene built, first level loaded, first carrier ridden
//   ASSERT_TRUE(rig.Tap("StartButton"));        // Playing
//   ASSERT_TRUE(rig.JumpOnto("Carrier1"));      // press, drag until the marker reports him, release
//   ASSERT_TRUE(rig.StepUntilState(GameState::LevelPassed, 900));
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/log.h"
#include "headless_game.h"
#include "shared/game_state.h"

namespace engine {
class World;
class GameObject;
class FileSystem;
}  // namespace engine
class GameManager;
class PlayerController;
class NPCController;
class NPCManager;
class ScreenAim;

namespace gameplay {

constexpr float kFrame = 1.0f / 60.0f;

// One trace line, read on demand.
class TraceEvent {
 public:
  explicit TraceEvent(std::string line) : m_Line(std::move(line)) {}
  [[nodiscard]] const std::string& Line() const { return m_Line; }
  [[nodiscard]] int64_t Frame() const;
  [[nodiscard]] double Time() const;
  // A member as text ("" when absent or not a string) or as a number (NaN when absent or null).
  [[nodiscard]] std::string Str(std::string_view key) const;
  [[nodiscard]] double Num(std::string_view key) const;

 private:
  std::string m_Line;
};

struct RigOptions {
  uint64_t seed = 1234;
  // Starts with these stored values (before the launch), e.g. {"CoinCountKey", 500}.
  std::vector<std::pair<std::string, int>> storedValues = {};
  // When set, the store is the file /data/prefs.json on this disk instead of memory only.
  engine::FileSystem* disk = nullptr;
};

class GameRig {
 public:
  explicit GameRig(RigOptions options = {});
  ~GameRig();
  GameRig(const GameRig&) = delete;
  GameRig& operator=(const GameRig&) = delete;

  // ---- levels (before Launch) ----
  // Writes the fixtures as Levels/Level001, Level002, ... and a LevelInfo counting them.
  void UseFixtureLevels(const std::vector<std::string>& fixtures);
  void WriteLevel(int number, const std::string& json);
  void WriteLevelInfo(int levelCount);
  // The text of tests/fixtures/gameplay/<name>.json.
  [[nodiscard]] static std::string FixtureText(const std::string& name);
  // The fixture with the wallet of one of its carriers (a child named `carrier`) set to `wallet`.
  [[nodiscard]] static std::string FixtureWithWallet(const std::string& name, const std::string& carrier, float wallet);

  // ---- the app ----
  // A new World over the rig's assets with the game's subsystems and the "Game" scene, as the
  // boot scene leaves it, stepped one frame (the first-frame level load); false without the scene.
  bool LaunchScene();
  // LaunchScene, then steps until the first carrier is ridden; false if that does not happen
  // within a few frames.
  bool Launch();
  // The app closes and starts again: the World goes, the preferences keep what was saved (the
  // store must have no unsaved changes, which a relaunch would lose), and Launch() runs.
  bool Relaunch();

  // ---- frames ----
  void Step(int frames = 1);
  // Steps until `done` holds (checked before each frame and after the last); false on timeout.
  bool StepUntil(const std::function<bool()>& done, int maxFrames);
  // Steps until a trace event named `ev` appears after the current end of the trace.
  std::optional<TraceEvent> StepUntilEvent(std::string_view ev, int maxFrames);
  bool StepUntilState(GameState state, int maxFrames);

  // ---- the pointer ----
  // Taps the active button of that name (a press and a release over it) and steps one frame.
  bool Tap(std::string_view button);
  void Press(glm::vec2 pixel);
  void MoveTo(glm::vec2 pixel);
  void Release();
  // Where a finger starts an aim: mid-screen, low.
  [[nodiscard]] glm::vec2 AimOrigin() const;
  // Where the player's camera draws a world point on the rig's screen (pixels, y up, the
  // pointer's frame); the screen's centre when it is behind the camera.
  [[nodiscard]] glm::vec2 ScreenOf(const glm::vec3& world) const;
  // Presses, drags up clear of every carrier, then steers the finger in screen pixels until the
  // aim marker is drawn over the carrier of the live level named `carrier` (as a person does,
  // see ScreenAim), following him, and releases as soon as the player reports him as the target.
  // Returns false (with the pointer released) when the marker never reported him.
  bool AimAndRelease(const std::string& carrier, int maxFrames = 90);
  // One frame's finger move of an aim held on `target`: the pointer goes where `aim` steers the
  // drawn marker towards the drawn carrier. Does not step.
  void SteerOnto(ScreenAim& aim, const NPCController& target);
  // AimAndRelease, then steps until she has landed on him.
  bool JumpOnto(const std::string& carrier, int maxFrames = 240);

  // ---- the scene ----
  [[nodiscard]] engine::World& World() const { return m_Game.World(); }
  [[nodiscard]] GameManager& Manager() const;
  [[nodiscard]] PlayerController& Player() const;
  [[nodiscard]] GameState State() const;
  // A descendant of the live level with that name, or null.
  [[nodiscard]] engine::GameObject* LevelObject(std::string_view name) const;
  [[nodiscard]] NPCController* Carrier(std::string_view name) const;
  [[nodiscard]] NPCManager* Wallet(std::string_view name) const;
  [[nodiscard]] engine::GameObject* PlayerChild(std::string_view path) const;
  // The player's z distance to the object's position.
  [[nodiscard]] float AheadOfPlayer(const engine::GameObject& obj) const;

  // ---- what happened ----
  [[nodiscard]] std::vector<TraceEvent> Events(std::string_view ev, size_t since = 0) const;
  [[nodiscard]] size_t TraceMark() const { return m_Game.TraceLines().size(); }
  [[nodiscard]] std::vector<std::string> SocialNames() const { return m_Game.SocialNames(); }
  [[nodiscard]] engine::PrefsStore& Prefs() { return m_Game.Prefs(); }
  [[nodiscard]] engine::HeadlessServices& Services() const { return m_Game.Services(); }
  [[nodiscard]] engine::RecordingSocialService& Social() const { return m_Game.Services().Social(); }
  [[nodiscard]] engine::RecordingAnalyticsService& Analytics() const { return m_Game.Services().Analytics(); }
  [[nodiscard]] engine::LogCapture& Log() { return *m_Log; }

 private:
  RigOptions m_Options;
  std::filesystem::path m_Root;
  std::unique_ptr<engine::LogCapture> m_Log;
  testutil::HeadlessGame m_Game;
  glm::vec2 m_Pointer{0.0f};
};

}  // namespace gameplay
