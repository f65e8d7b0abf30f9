#include "game_tour.h"

#include "engine/graphics/text_mesh.h"
#include "engine/input/input.h"
#include "engine/scene/game_object.h"
#include "engine/services/trace.h"
#include "engine/time/time.h"
#include "game_window.h"
#include "gameplay/player_controller.h"
#include "shared/game_state.h"
#include "shared/tags.h"

namespace rendertest {
namespace {

float WarningAlpha() {
  PlayerController* p = PlayerController::Instance();
  engine::GameObject* sign = p ? p->m_Exclamation.Get() : nullptr;
  auto* text = sign ? sign->GetComponentInChildren<engine::TextMesh>(true) : nullptr;
  return text ? text->Color.a : 0.0f;
}

}  // namespace

const std::vector<std::string>& TourMoments() {
  static const std::vector<std::string> moments = {
      "menu",     "settings", "aim",         "flight",  "landing",  "miss",  "drain",  "debug_panel",
      "warning",  "money_loss", "death",     "game_over", "finish", "climb", "payout", "level_passed"};
  return moments;
}

std::vector<std::string> TourTheGame(GameWindow& game, const std::function<void(const std::string&)>& shoot) {
  engine::TraceCapture trace(game.world.Headless().Trace());
  auto& input = game.world.GetInput();
  const glm::vec2 screen(static_cast<float>(input.screen.width), static_cast<float>(input.screen.height));
  std::vector<std::string> missed;
  // Each moment is reached within a frame budget, or the tour ends there.
  const auto until = [&](const std::string& moment, const std::function<bool()>& done, int maxFrames) {
    if (!missed.empty()) return false;
    if (game.StepUntil(done, maxFrames)) return true;
    missed.push_back(moment);
    return false;
  };
  const auto at = [&](const std::string& moment, int settleFrames) {
    if (!missed.empty()) return;
    game.Step(settleFrames);
    shoot(moment);
  };
  const auto count = [&](const char* ev) { return trace.LinesOf(ev).size(); };
  const auto playing = [&] { return game.State() == GameState::Playing; };
  PlayerController* p = PlayerController::Instance();
  if (!p) return {"menu"};

  at("menu", 30);
  game.Tap("SettingsButton");
  at("settings", 30);  // the box grows in 0.3 s
  game.Tap("CloseButton");
  game.Step(2);
  game.Tap("StartButton");
  if (!until("aim", playing, 120)) return missed;
  game.Step(40);

  // The built-in player aims; the tour holds the finger still once the marker is on a carrier,
  // while the aim view settles (real time), and then lets it release.
  game.autoplay = true;
  if (until("aim", [&] { return p->m_InputStarted && p->m_IfTargetPossible; }, 900)) {
    game.autoplay = false;
    at("aim", 20);
    game.autoplay = true;
  }
  const size_t throws = count("throw"), landings = count("land");
  if (until("flight", [&] { return count("throw") > throws; }, 120)) at("flight", 12);
  if (until("landing", [&] { return count("land") > landings; }, 240)) at("landing", 4);

  // From here the rider stays on this carrier. First a release over the empty meadow.
  game.autoplay = false;
  if (missed.empty()) {
    game.Step(10);
    const glm::vec2 from(screen.x * 0.5f, screen.y * 0.25f);
    const glm::vec2 to = from + glm::vec2(50.0f, 40.0f);  // a little ahead and to the right: the meadow
    input.Queue({engine::PointerEvent::Type::Down, from});
    game.Step(1);
    for (int i = 1; i <= 8; ++i) {
      input.Queue({engine::PointerEvent::Type::Move, glm::mix(from, to, static_cast<float>(i) / 8.0f)});
      game.Step(1);
    }
    input.Queue({engine::PointerEvent::Type::Up, to});
  }
  at("miss", 4);
  at("drain", 60);
  if (missed.empty()) {
    game.SetDebugPanelOpen(true);
    shoot("debug_panel");
    game.SetDebugPanelOpen(false);
  }
  if (until("warning", [] { return WarningAlpha() > 0.95f; }, 600)) at("warning", 0);
  const size_t empties = count("wallet_empty"), deaths = count("death");
  if (until("money_loss", [&] { return count("wallet_empty") > empties; }, 900)) at("money_loss", 15);
  if (until("death", [&] { return count("death") > deaths; }, 1800)) at("death", 20);
  if (until("game_over", [&] { return game.State() == GameState::GameOver; }, 240)) at("game_over", 20);

  // The built-in player restarts and plays the level through. The finish is shot as the chase
  // camera reaches the line (or, should it never, when the climb begins).
  game.autoplay = true;
  const engine::GameObject* line = game.world.FindWithTag(Tags::Finish);
  const float lineZ = line ? line->GetTransform().Position().z : 0.0f;
  const engine::GameObject* eye = game.world.Find("Main Camera");
  const size_t stairs = count("stair");
  const auto cameraAtLine = [&] { return !eye || eye->GetTransform().Position().z > lineZ - 2.0f; };
  if (until("finish", [&] { return playing() && p->m_EndGame && (cameraAtLine() || count("stair") > stairs); }, 7200)) at("finish", 0);
  if (until("climb", [&] { return count("stair") > stairs; }, 900)) at("climb", 10);
  const size_t payouts = count("payout");
  if (until("payout", [&] { return count("payout") >= payouts + 6; }, 600)) at("payout", 0);
  if (until("level_passed", [&] { return game.State() == GameState::LevelPassed; }, 900)) {
    game.autoplay = false;  // it would tap CONTINUE
    at("level_passed", 90);  // the count is done, the confetti still falls
  }
  game.autoplay = false;
  return missed;
}

}  // namespace rendertest
