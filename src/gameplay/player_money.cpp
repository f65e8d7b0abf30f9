// PlayerController: the level's money, the low-money warning sign and the bill stack of the
// staircase, paid out bill by bill.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/graphics/mesh_renderer.h"
#include "engine/graphics/text_mesh.h"
#include "engine/scene/world.h"
#include "engine/serial/object_template.h"
#include "engine/serial/resource_store.h"
#include "engine/services/audio.h"
#include "engine/tween/transform_tweens.h"
#include "engine/tween/tween_engine.h"
#include "gameplay/npc_manager.h"
#include "gameplay/player_controller.h"
#include "gameplay/text_target.h"
#include "shared/constants.h"
#include "ui/gui_manager.h"

// One bill per 20 of the level's money (StartStackMoney), which comes from the carriers' wallets
// at 10 a unit: room for all of it, a few more, and never fewer than the most a payout has used.
int PlayerController::PayoutBills() const {
  std::vector<NPCManager*> wallets;
  GetWorld().FindObjectsOfType<NPCManager>(wallets);
  float money = 0.0f;
  for (const NPCManager* w : wallets)
    if (!w->Object().IsDestroyed() && std::isfinite(w->m_TotalMoney)) money += std::max(w->m_TotalMoney, 0.0f) * 10.0f;
  const int bound = static_cast<int>(std::min(money / 20.0f, static_cast<float>(kMostSpareBills))) + 4;
  return std::max({kSpareBills, bound, m_MostBills + 4});
}

void PlayerController::SetMoneyText(int value) { SetObjectText(m_MoneyText.Get(), std::to_string(value)); }

void PlayerController::AddMoney(float money) {
  m_LevelEarnedMoney = std::max(0.0f, m_LevelEarnedMoney + money);
  SetMoneyText(static_cast<int>(std::trunc(m_LevelEarnedMoney)));
}

void PlayerController::StopMoney() {
  if (engine::Animator* anim = GetAnimator()) anim->SetBool(Constants::NoMoney, true);
  m_Speed = 2.5f;
  if (engine::Transform* c1 = ChildAt(1)) c1->SetPosition(c1->Position() + glm::vec3(0.0f, 0.1f, -0.25f));
  StartRoutine(DecreaseMoney());
}

engine::Routine PlayerController::DecreaseMoney() {
  m_LosingMoney = true;
  while (!m_EndGame && m_Speed <= 3.0f) {
    if (m_LevelEarnedMoney == 0.0f) {
      m_LosingMoney = false;
      m_DeathCause = "money";
      Die();
      co_return;
    }
    AddMoney(-1.0f);
    co_await engine::NextFrame{};
  }
  m_LosingMoney = false;
  if (m_IsThrown)
    if (engine::Animator* anim = GetAnimator()) {
      anim->SetBool(Constants::Money, true);
      anim->SetBool(Constants::NoMoney, false);
    }
}

namespace {
// The warning sign's opacity: the alpha of every renderer and world text it holds. The tween's
// target is the sign's object, so it can be killed and queried by it.
float SignAlpha(engine::GameObject& sign) {
  if (auto* t = sign.GetComponentInChildren<engine::TextMesh>(true)) return t->Color.a;
  if (auto* r = sign.GetComponentInChildren<engine::MeshRenderer>(true)) return r->Color.a;
  return 0.0f;
}
// The tween sets it every frame: a walk in place, no list.
void SetSignAlpha(engine::GameObject& sign, float a) {
  sign.ForEachComponentInChildren<engine::TextMesh>([a](engine::TextMesh& t) { t.Color.a = a; }, true);
  sign.ForEachComponentInChildren<engine::MeshRenderer>([a](engine::MeshRenderer& r) { r.Color.a = a; }, true);
}
engine::Tween FadeSign(engine::GameObject& sign, float alpha, float duration) {
  engine::Ref<engine::GameObject> ref = &sign;
  return sign.GetWorld().Tweens().To(
      [ref] { return ref ? SignAlpha(*ref.Get()) : 0.0f; },
      [ref](float a) {
        if (ref) SetSignAlpha(*ref.Get(), a);
      },
      alpha, duration, {.target = &sign});
}
}  // namespace

void PlayerController::StartDrawExclamation() {
  if (m_Drawing) return;
  Invoke("DrawExclamation", 3.0f);
  Invoke("FasterExclamation", 6.0f);
  m_Drawing = true;
}

void PlayerController::DrawExclamation() {
  GetWorld().Services().audio->PlaySound(engine::Sounds::Warning, 0.6f);
  // The sign flashes between off and on every ExclamationSpeed / 4 seconds. Its first frame
  // shows it whole, so the warning starts as a clear red sign, not as a faint one fading in.
  if (engine::GameObject* sign = m_Exclamation.Get()) {
    engine::TweenEngine& tweens = GetWorld().Tweens();
    if (tweens.IsTweening(sign)) tweens.Kill(sign);
    SetSignAlpha(*sign, 1.0f);
    FadeSign(*sign, 0.0f, m_ExclamationSpeed * 0.25f).SetLoops(-1, engine::LoopType::Yoyo);
  }
}

void PlayerController::FasterExclamation() { m_ExclamationSpeed *= 0.5f; }

void PlayerController::RestartExclamation() {
  CancelInvoke("FasterExclamation");
  CancelInvoke("DrawExclamation");
  if (engine::GameObject* sign = m_Exclamation.Get()) {
    if (GetWorld().Tweens().IsTweening(sign)) GetWorld().Tweens().Kill(sign);
    FadeSign(*sign, 0.0f, 0.1f);
  }
  m_ExclamationSpeed = 2.0f;
  m_Drawing = false;
}

void PlayerController::StackMoney() { StartRoutine(StartStackMoney()); }

engine::Routine PlayerController::StartStackMoney() {
  const float e = m_LevelEarnedMoney;
  m_levelEndEarnedMoney = m_remainingMoney = static_cast<int>(std::trunc(e));
  m_StackCount = 0;
  for (int i = 0; static_cast<float>(i) < e / 20.0f; ++i) {
    engine::GameObject* stack = m_MoneyStackRef.Get();
    if (stack)
      if (engine::GameObject* b = m_BillPool.Take(GetWorld(), &stack->GetTransform())) {
        engine::Transform& bt = b->GetTransform();
        bt.SetLocalPosition(bt.LocalPosition() + glm::vec3(0.0f, 0.07f * static_cast<float>(i), 0.0f));
      }
    AddMoney(-e / 20.0f);
    co_await engine::NextFrame{};
    ++m_StackCount;
  }
  m_MostBills = std::max(m_MostBills, m_StackCount);
  if (engine::GameObject* bar = m_MoneyBar.Get()) bar->SetActive(false);
  if (engine::Animator* anim = GetAnimator()) anim->Speed = 1.0f;
  Invoke("DestroyMoney", 0.4f);
}

void PlayerController::DestroyMoney() {
  engine::GameObject* stack = m_MoneyStackRef.Get();
  const int bills = stack ? stack->GetTransform().ChildCount() : 0;
  if (bills > 3) {
    DestroyOneMoney();
    Invoke("DestroyOneMoney", 0.1f);
    Invoke("DestroyOneMoney", 0.2f);
    Invoke("DestroyOneMoney", 0.3f);
    Invoke("DestroyMoney", 0.4f);
    return;
  }
  if (m_remainingMoney > 0) {
    if (GuiManager* gui = GuiManager::Instance()) gui->EndGameDollar(static_cast<float>(m_remainingMoney));
    m_remainingMoney = 0;
  }
  if (engine::Animator* anim = GetAnimator()) anim->Speed = 0.0f;
  FinishingGame();
}

void PlayerController::DestroyOneMoney() {
  engine::GameObject* stack = m_MoneyStackRef.Get();
  if (!stack) return;
  // The top bill is the last child not already on its way out.
  const auto& kids = stack->GetTransform().Children();
  for (auto it = kids.rbegin(); it != kids.rend(); ++it)
    if (!(*it)->Object().IsDestroyed()) {
      GetWorld().Destroy(&(*it)->Object());
      break;
    }
  if (m_StackCount <= 0) return;
  const int share = m_levelEndEarnedMoney / m_StackCount;
  if (GuiManager* gui = GuiManager::Instance()) gui->EndGameDollar(static_cast<float>(share));
  m_remainingMoney -= share;
}
