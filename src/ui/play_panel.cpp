#include "ui/play_panel.h"

#include <algorithm>

#include "engine/core/composite_format.h"
#include "engine/scene/world.h"
#include "engine/serial/object_template.h"
#include "engine/serial/resource_store.h"
#include "engine/serial/type_registry.h"
#include "engine/services/audio.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_tweens.h"
#include "game/game_manager.h"
#include "game/level.h"
#include "game/payout.h"
#include "gameplay/player_controller.h"
#include "shared/registry.h"
#include "shared/tags.h"
#include "ui/ui_rect_extensions.h"

void PlayPanel::OnStart() {
  if (GameManager* gm = GameManager::Instance()) {
    gm->OnCoinUpdated.Add([this] { UpdatePanel(); }, this);
    gm->LevelLoaded.Add([this] { FillDollarSigns(); }, this);
    m_Subscribed = true;
  }
  FillDollarSigns();
}

void PlayPanel::OnDestroy() {
  if (!m_Subscribed) return;
  if (GameManager* gm = GameManager::Instance()) {
    gm->OnCoinUpdated.RemoveOwner(this);
    gm->LevelLoaded.RemoveOwner(this);
  }
}

void PlayPanel::FillDollarSigns() {
  m_MostSigns = std::max(m_MostSigns, m_SignsUsed);
  m_SignsUsed = 0;
  auto sign = m_Signs.Template() ? m_Signs.Template() : GetWorld().Resources().LoadTemplate(DollarUISign);
  engine::RectTransform* container = DollarContainer.Get();
  // A sign flies for each bill of the payout and for what is left over.
  const PlayerController* player = PlayerController::Instance();
  const int wanted = std::max({kSpareSigns, m_MostSigns + 4, player ? player->PayoutBills() + 4 : 0});
  m_Signs.Fill(GetWorld(), std::move(sign), wanted, container ? &container->GetTransform() : nullptr);
}

void PlayPanel::UpdatePanel() {
  if (engine::Label* level = LevelText.Get()) level->Text = engine::CompositeFormat("LEVEL {0}", Registry::CurrentLevelNo());
  if (engine::Label* money = MoneyText.Get()) money->Text = engine::CompositeFormat("{0}", Registry::CoinCount());
  UpdateProgress();
}

void PlayPanel::OnUpdate() { UpdateProgress(); }

float LevelProgress(float startZ, float finishZ, float riderZ) {
  if (!(finishZ > startZ)) return 0.0f;
  return std::clamp((riderZ - startZ) / (finishZ - startZ), 0.0f, 1.0f);
}

namespace {
engine::GameObject* FindTagged(engine::Transform& root, const char* tag) {
  if (root.Object().CompareTag(tag)) return &root.Object();
  for (engine::Transform* child : root.Children())
    if (engine::GameObject* found = FindTagged(*child, tag)) return found;
  return nullptr;
}

// A level's finish line is one of its root's children: those are looked at first, so finding it
// does not walk every carrier's skeleton. A finish line placed deeper is still found by the walk.
engine::GameObject* FindFinishLine(engine::Transform& level) {
  if (level.Object().CompareTag(Tags::Finish)) return &level.Object();
  for (engine::Transform* child : level.Children())
    if (child->Object().CompareTag(Tags::Finish)) return &child->Object();
  return FindTagged(level, Tags::Finish);
}
}  // namespace

void PlayPanel::UpdateProgress() {
  engine::Image* bar = ProgressBar.Get();
  GameManager* gm = GameManager::Instance();
  const PlayerController* player = PlayerController::Instance();
  ::Level* level = gm ? gm->CurrentLevel.Get() : nullptr;
  if (!bar || !level || !player) return;
  // The finish line is looked up once per level.
  if (m_ProgressLevel.Get() != &level->Object()) {
    m_ProgressLevel = &level->Object();
    m_FinishLine = FindFinishLine(level->GetTransform());
  }
  const engine::GameObject* start = level->StartPoint().Get();
  const engine::GameObject* finish = m_FinishLine.Get();
  if (!start || !finish) return;
  bar->FillAmount = LevelProgress(start->GetTransform().Position().z, finish->GetTransform().Position().z,
                                  player->GetTransform().Position().z);
}

void PlayPanel::DollarUITween(float levelEarnedMoney) {
  engine::RectTransform* container = DollarContainer.Get();
  engine::RectTransform* coin = CoinContainer.Get();
  engine::GameObject* copy = container ? m_Signs.Take(GetWorld(), &container->GetTransform()) : nullptr;
  if (copy) ++m_SignsUsed;
  auto* rect = copy ? copy->GetComponent<engine::RectTransform>() : nullptr;
  // Without a sign to fly, the amount is still paid: the coins are the point of the payout.
  auto pay = [levelEarnedMoney] {
    if (GameManager* gm = GameManager::Instance()) PayCoins(*gm, levelEarnedMoney);
  };
  if (!rect || !coin) {
    pay();
    if (copy) GetWorld().Destroy(copy);
    return;
  }
  const glm::vec2 target = UIRectExtensions::SwitchToUIRect(*coin, *rect);
  // The closure holds the amount and the sign's id, 12 bytes: it fits std::function's own buffer,
  // so the signs of a payout fly without a heap allocation each. Its World is the game manager's
  // (the payout pays nothing without one).
  const engine::HandleId sign = copy->Handle();
  engine::DOAnchorPos(*rect, target, 0.4f).SetEase(engine::Ease::OutQuart).OnComplete([levelEarnedMoney, sign] {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    PayCoins(*gm, levelEarnedMoney);
    engine::World& world = gm->GetWorld();
    world.Services().audio->PlaySound(engine::Sounds::Coin, 0.7f);
    if (engine::GameObject* c = engine::Ref<engine::GameObject>::FromId(world.Handles(), sign).Get()) world.Destroy(c);
  });
}

PP_COMPONENT_TYPE(PlayPanel) {
  t.Field("ProgressBar", &PlayPanel::ProgressBar);
  t.Field("LevelText", &PlayPanel::LevelText);
  t.Field("MoneyText", &PlayPanel::MoneyText);
  t.Field("CoinContainer", &PlayPanel::CoinContainer);
  t.Field("DollarContainer", &PlayPanel::DollarContainer);
  t.Field("DollarUISign", &PlayPanel::DollarUISign);
}
