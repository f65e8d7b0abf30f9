/*
 * Fills and animates the menu, play, level-passed and game-over panels. Their texts are built from
 * the values in Registry, and the play panel also reads the rider's position on each update to
 * fill its progress bar. The looping hints and buttons share one pattern: stop the old tweens,
 * reset the start value, then start an endless back-and-forth tween. The payout is the one path
 * that changes game data: a dollar sign flies to the coin counter, and the balance is updated
 * through GameManager when it lands.
 */
#include "ui/game_panels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/core/log.h"

#include "engine/core/composite_format.h"
#include "engine/scene/world.h"
#include "engine/serial/object_template.h"
#include "engine/serial/resource_store.h"
#include "engine/serial/type_registry.h"
#include "engine/services/audio.h"
#include "engine/tween/transform_tweens.h"
#include "engine/tween/tween_engine.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_tweens.h"
#include "game/game_manager.h"
#include "game/level.h"
#include "game/registry.h"
#include "gameplay/player_controller.h"
#include "shared/tags.h"
#include "ui/ui_rect_extensions.h"
#include "ui/tween_helper.h"

// The reset to scale 1 matters because a stopped tween leaves the button at whatever size it had.
// Without it, a restart at 1.15 would pulse between 1.15 and 1.2.
void PulseButton(engine::RectTransform& button) {
  engine::Transform& t = button.GetTransform();
  engine::KillTweens(&t);
  t.SetLocalScale(glm::vec3(1.0f));
  engine::DOScale(t, glm::vec3(1.2f), 0.9f).SetLoops(-1, engine::LoopType::Yoyo);
}

// ---- Main menu ---------------------------------------------------------------------------

void MainMenuPanel::OnStart() {
  if (engine::Label* money = MoneyText.Get()) money->Text = engine::CompositeFormat("{0}", Registry::CoinCount());
}

// Shows one of the two start hints, hides the other and animates only the visible one. The enum is
// written with :: because the member of the same name hides it.
void MainMenuPanel::AnimateStart() {
  const bool tap = MainMenuType == ::MainMenuType::TapToStart;
  if (engine::Label* text = TapToStartText.Get()) text->Object().SetActive(tap);
  if (engine::GameObject* hold = HoldMoveContainer.Get()) hold->SetActive(!tap);
  if (tap) {
    AnimateTapToStart();
  } else {
    AnimateHoldMove();
  }
}

// Pulses the font size between 86 and 100, 0.9 s each way. Resetting to 86 first keeps the full
// swing when the menu is shown again in mid-pulse.
void MainMenuPanel::AnimateTapToStart() {
  engine::Label* text = TapToStartText.Get();
  if (!text) return;
  engine::KillTweens(text);
  text->FontSize = 86.0f;
  TweenHelper::DoFontSize(*text, 100.0f, 0.9f).SetLoops(-1, engine::LoopType::Yoyo);
}

// Sweeps the hand from x -305 to 400 and back at constant speed, 1.5 s each way. The position is
// reset first so that a restart in mid-sweep does not shorten the path.
void MainMenuPanel::AnimateHoldMove() {
  engine::RectTransform* hand = HoldMoveHand.Get();
  if (!hand) return;
  engine::KillTweens(hand);
  hand->AnchoredPosition = {-305.0f, -96.5f};
  engine::DOAnchorPosX(*hand, 400.0f, 1.5f).SetEase(engine::Ease::Linear).SetLoops(-1, engine::LoopType::Yoyo);
}

// ---- Play panel --------------------------------------------------------------------------

void PlayPanel::OnStart() {
  if (GameManager* gm = GameManager::Instance()) {
    // The callback captures this, so the panel registers itself as owner and OnDestroy can remove
    // the callback before the pointer dangles.
    gm->OnCoinUpdated.Add([this] { UpdatePanel(); }, this);
    m_Subscribed = true;
  }
}

void PlayPanel::OnDestroy() {
  // Still false when no game manager existed at start, or when the panel is destroyed before it
  // started; there is then nothing to remove.
  if (!m_Subscribed) return;
  if (GameManager* gm = GameManager::Instance()) gm->OnCoinUpdated.RemoveOwner(this);
}

void PlayPanel::UpdatePanel() {
  if (engine::Label* level = LevelText.Get()) level->Text = engine::CompositeFormat("LEVEL {0}", Registry::CurrentLevelNo());
  if (engine::Label* money = MoneyText.Get()) money->Text = engine::CompositeFormat("{0}", Registry::CoinCount());
  UpdateProgress();
}

void PlayPanel::OnUpdate() { UpdateProgress(); }

float LevelProgress(float startZ, float finishZ, float riderZ) {
  // Written as a negated comparison so that a NaN position also returns 0, and so that the
  // division below never sees a zero or negative length. With start 10, finish 110 and rider 35
  // the result is 0.25.
  if (!(finishZ > startZ)) return 0.0f;
  return std::clamp((riderZ - startZ) / (finishZ - startZ), 0.0f, 1.0f);
}

namespace {
// Depth-first search that tests the root itself, then each child's subtree in order; the first
// match wins, and null means no object carries the tag.
engine::GameObject* FindTagged(engine::Transform& root, const char* tag) {
  if (root.Object().CompareTag(tag)) return &root.Object();
  for (engine::Transform* child : root.Children())
    if (engine::GameObject* found = FindTagged(*child, tag)) return found;
  return nullptr;
}
}  // namespace

void PlayPanel::UpdateProgress() {
  engine::Image* bar = ProgressBar.Get();
  GameManager* gm = GameManager::Instance();
  const PlayerController* player = PlayerController::Instance();
  ::Level* level = gm ? gm->CurrentLevel.Get() : nullptr;
  // With any of these absent the bar keeps its last fill.
  if (!bar || !level || !player) return;
  // The finish line is looked up once per level.
  if (m_ProgressLevel.Get() != &level->Object()) {
    // The level object is the cache key, so a newly loaded level triggers a new search. A search
    // that finds nothing is remembered as well, so the tree is not walked again on every update.
    m_ProgressLevel = &level->Object();
    m_FinishLine = FindTagged(level->GetTransform(), Tags::Finish);
  }
  const engine::GameObject* start = level->StartPoint().Get();
  const engine::GameObject* finish = m_FinishLine.Get();
  if (!start || !finish) return;
  bar->FillAmount = LevelProgress(start->GetTransform().Position().z, finish->GetTransform().Position().z,
                                  player->GetTransform().Position().z);
}

// Creates the sign under DollarContainer, flies it to the coin counter and pays on arrival. The
// payment is a lambda because two paths need it: at once when the flight is impossible, otherwise
// from the tween's completion. It copies the amount, since it outlives this call, and looks up the
// manager and its balance only when it runs.
void PlayPanel::DollarUITween(float levelEarnedMoney) {
  engine::RectTransform* container = DollarContainer.Get();
  engine::RectTransform* coin = CoinContainer.Get();
  auto sign = GetWorld().Resources().LoadTemplate(DollarUISign);
  engine::GameObject* copy = (sign && container) ? sign->Instantiate(GetWorld(), &container->GetTransform()) : nullptr;
  auto* rect = copy ? copy->GetComponent<engine::RectTransform>() : nullptr;
  // Without a sign to fly, the amount is still paid: the coins are the point of the payout.
  auto pay = [levelEarnedMoney] {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    // Round half to even, then add in 64 bits: a balance never wraps around.
    const double rounded = std::nearbyint(static_cast<double>(levelEarnedMoney));
    // Must come before the cast below: converting NaN, infinity or a double too large for int64_t
    // is undefined behaviour. The 4.0e9 limit lies far inside the 64-bit range, so the sum cannot
    // overflow either.
    if (!std::isfinite(rounded) || std::abs(rounded) > 4.0e9) {
      engine::Log::Errorf("a payout of {} coins is out of range and was refused", levelEarnedMoney);
      return;
    }
    const int64_t sum = static_cast<int64_t>(rounded) + static_cast<int64_t>(gm->CoinCount);
    // A balance of 2147483640 plus 10 gives 2147483650, above the limit of 2147483647, so the
    // whole payout is refused rather than cut down to fit.
    if (sum > std::numeric_limits<int32_t>::max()) {
      engine::Log::Errorf("the coin balance would pass {} and the payout was refused", std::numeric_limits<int32_t>::max());
      return;
    }
    // A negative amount is accepted while the balance stays at 0 or more: 50 with -20 becomes 30,
    // but with -60 nothing changes.
    if (sum >= 0) gm->UpdateCoins(static_cast<int>(sum), true);
  };
  if (!rect || !coin) {
    pay();
    // A copy that cannot fly would otherwise stay on screen, as only the completion callback below
    // removes it.
    if (copy) GetWorld().Destroy(copy);
    return;
  }
  // The coin counter's place, converted for the sign's own rectangle because the two may have
  // different parents and anchors.
  const glm::vec2 target = UIRectExtensions::SwitchToUIRect(*coin, *rect);
  // The callback runs 0.4 s later, when the sign may already be gone, so it keeps a handle and
  // checks it before destroying.
  engine::Ref<engine::GameObject> keep = copy;
  engine::DOAnchorPos(*rect, target, 0.4f).SetEase(engine::Ease::OutQuart).OnComplete([pay, keep] {
    pay();
    engine::GetAudioService().PlaySound(engine::Sounds::Coin, 0.7f);
    if (engine::GameObject* c = keep.Get()) c->GetWorld().Destroy(c);
  });
}

// ---- Level passed and game over ----------------------------------------------------------

void LevelPassedPanel::UpdatePanel() {
  if (engine::Label* text = LevelCompletedText.Get())
    text->Text = engine::CompositeFormat("LEVEL {0} COMPLETED", Registry::CurrentLevelNo());
  AnimateTapToNextLevel();
}

void LevelPassedPanel::AnimateTapToNextLevel() {
  if (engine::RectTransform* b = TapToNextLevelButton.Get()) PulseButton(*b);
}

void GameoverPanel::AnimateTapToRestart() {
  if (engine::RectTransform* b = TapToRestartButton.Get()) PulseButton(*b);
}

// Each string is the name a field is registered under. It is separate from the C++ identifier, so
// renaming the member does not rename the registered field.
PP_COMPONENT_TYPE(MainMenuPanel) {
  t.Field("MainMenuType", &MainMenuPanel::MainMenuType);
  t.Field("TapToStartText", &MainMenuPanel::TapToStartText);
  t.Field("HoldMoveHand", &MainMenuPanel::HoldMoveHand);
  t.Field("MoneyText", &MainMenuPanel::MoneyText);
  t.Field("HoldMoveContainer", &MainMenuPanel::HoldMoveContainer);
}
PP_COMPONENT_TYPE(PlayPanel) {
  t.Field("ProgressBar", &PlayPanel::ProgressBar);
  t.Field("LevelText", &PlayPanel::LevelText);
  t.Field("MoneyText", &PlayPanel::MoneyText);
  t.Field("CoinContainer", &PlayPanel::CoinContainer);
  t.Field("DollarContainer", &PlayPanel::DollarContainer);
  t.Field("DollarUISign", &PlayPanel::DollarUISign);
}
PP_COMPONENT_TYPE(LevelPassedPanel) {
  t.Field("LevelCompletedText", &LevelPassedPanel::LevelCompletedText);
  t.Field("TapToNextLevelButton", &LevelPassedPanel::TapToNextLevelButton);
}
PP_COMPONENT_TYPE(GameoverPanel) { t.Field("TapToRestartButton", &GameoverPanel::TapToRestartButton); }
