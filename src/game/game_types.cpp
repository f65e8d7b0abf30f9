/*
 * Fills one TypeRegistry with the component types that scene and template files refer to by
 * string. RegisterAllTypes runs the engine's list and the game's list against the same registry,
 * so their names share one space and must not clash. Failures are gathered into a single bool
 * instead of ending the run early.
 */
#include "game/game_types.h"

#include "analytics/analytics.h"
#include "engine/engine_types.h"
#include "engine/serial/type_registry.h"
#include "feedback/audio_manager.h"
#include "feedback/camera_manager.h"
#include "feedback/confetti_manager.h"
#include "feedback/level_passed_celebration.h"
#include "feedback/vibration_manager.h"
#include "game/game_manager.h"
#include "game/intro.h"
#include "game/level.h"
#include "gameplay/animation_event_handler.h"
#include "gameplay/camera_position.h"
#include "gameplay/ground_check.h"
#include "gameplay/money_danger_cue.h"
#include "gameplay/no_target_cue.h"
#include "gameplay/npc_controller.h"
#include "gameplay/npc_manager.h"
#include "gameplay/player_controller.h"
#include "gameplay/player_manager.h"
#include "gameplay/target_check.h"
#include "ui/gameover_panel.h"
#include "ui/gui_collider.h"
#include "ui/gui_manager.h"
#include "ui/level_passed_panel.h"
#include "ui/level_reward.h"
#include "ui/main_menu_panel.h"
#include "ui/play_panel.h"
#include "ui/save_notice.h"
#include "ui/settings_panel.h"
#include "ui/top_safe_area.h"
#include "util/field_of_view.h"
#include "util/swipe_controller.h"
#include "util/text_animation_3d.h"
#include "util/tutorial_manager.h"

bool RegisterGameTypes(engine::TypeRegistry& types) {
  // Operator &= on bools evaluates its right side even when ok is already false, so one refused
  // type doesn't keep the later ones from being registered, and a single run gets to every clash.
  // Writing ok = ok && types.Add would stop registering at the first refusal.
  bool ok = true;
  // game flow and levels
  ok &= types.Add<GameManager>("GameManager");
  ok &= types.Add<Intro>("Intro");
  ok &= types.Add<Level>("Level");
  ok &= types.Add<Stage>("Stage");
  // gameplay
  ok &= types.Add<PlayerController>("PlayerController");
  ok &= types.Add<PlayerManager>("PlayerManager");
  ok &= types.Add<AnimationEventHandler>("AnimationEventHandler");
  ok &= types.Add<CameraPosition>("CameraPosition");
  ok &= types.Add<NPCController>("NPCController");
  ok &= types.Add<NPCManager>("NPCManager");
  ok &= types.Add<GroundCheck>("GroundCheck");
  ok &= types.Add<TargetCheck>("TargetCheck");
  ok &= types.Add<MoneyDangerCue>("MoneyDangerCue");
  ok &= types.Add<NoTargetCue>("NoTargetCue");
  // user interface
  ok &= types.Add<GuiManager>("GuiManager");
  ok &= types.Add<MainMenuPanel>("MainMenuPanel");
  ok &= types.Add<PlayPanel>("PlayPanel");
  ok &= types.Add<LevelPassedPanel>("LevelPassedPanel");
  ok &= types.Add<GameoverPanel>("GameoverPanel");
  ok &= types.Add<SettingsPanel>("SettingsPanel");
  ok &= types.Add<GuiCollider>("GuiCollider");
  ok &= types.Add<LevelReward>("LevelReward");
  ok &= types.Add<SaveNotice>("SaveNotice");
  ok &= types.Add<TopSafeArea>("TopSafeArea");
  // analytics and feedback
  ok &= types.Add<Varnox::Analytics>("Analytics");
  ok &= types.Add<CameraManager>("CameraManager");
  ok &= types.Add<VibrationManager>("VibrationManager");
  ok &= types.Add<ConfettiManager>("ConfettiManager");
  ok &= types.Add<AudioManager>("AudioManager");
  ok &= types.Add<LevelPassedCelebration>("LevelPassedCelebration");
  // utilities
  ok &= types.Add<Varnox::FieldOfView>("FieldOfView");
  // The string leaves out the C++ namespace: files say "SwipeController", not
  // "Varnox::SwipeController". Two classes of the same name in different namespaces would
  // therefore need different strings here.
  ok &= types.Add<Varnox::SwipeController>("SwipeController");
  ok &= types.Add<Varnox::TextAnimation3D>("TextAnimation3D");
  ok &= types.Add<Varnox::TutorialManager>("TutorialManager");
  return ok;
}

bool RegisterAllTypes(engine::TypeRegistry& types) {
  // Both results are stored before they are combined. With the two calls joined directly by &&, a
  // failure in the engine's list would skip the game's list altogether.
  const bool engineOk = engine::RegisterEngineTypes(types);
  const bool gameOk = RegisterGameTypes(types);
  return engineOk && gameOk;
}
