/*
 * Turns a carrier's wallet into income for the player. A tween lowers m_CurrentMoney, and each of
 * its steps pays the drop since m_LastValue, while OnUpdate pauses the tween outside Playing and
 * otherwise sends the matching fill to the renderers gathered in OnStart. A collectible raises the
 * total and the current amount together and restarts a drain that has begun.
 */
#include "gameplay/npc_manager.h"

#include <cmath>
#include <string_view>

#include <fmt/format.h>

#include "engine/anim/animator.h"
#include "engine/graphics/mesh_renderer.h"
#include "engine/physics/physics.h"
#include "engine/physics/ragdoll.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/world.h"
#include "engine/serial/object_template.h"
#include "engine/serial/resource_store.h"
#include "engine/serial/type_registry.h"
#include "engine/services/trace.h"
#include "engine/tween/tween_engine.h"
#include "game/game_manager.h"
#include "gameplay/player_controller.h"
#include "shared/constants.h"
#include "shared/tags.h"

namespace {
bool IsPlaying() {
  GameManager* gm = GameManager::Instance();
  return gm && gm->GameState() == GameState::Playing;
}
constexpr float kSignSpacing = 0.35f;
}  // namespace

void NPCManager::OnStart() {
  m_CurrentMoney = m_LastValue = m_TotalMoney;
  m_NPCAnimator = Object().GetComponentInChildren<engine::Animator>(true);
  const int n = static_cast<int>(m_TotalMoney);
  if (n >= 10 && m_LayoutGroup)
    if (auto sign = GetWorld().Resources().LoadTemplate(m_DollarSign)) {
      // Integer division drops the remainder: 35 units give 3 signs, centred on the row at x =
      // -0.35, 0 and 0.35.
      const int count = n / 10;
      for (int i = 0; i < count; ++i)
        if (engine::GameObject* s = sign->Instantiate(GetWorld(), &m_LayoutGroup->GetTransform()))
          s->GetTransform().SetLocalPosition({(static_cast<float>(i) - 0.5f * static_cast<float>(count - 1)) * kSignSpacing, 0, 0});
    }
  // Walked in place: a level starts hundreds of carriers in one frame, and a list per carrier
  // was an allocation per doubling.
  Object().ForEachComponentInChildren<engine::MeshRenderer>(
      [this](engine::MeshRenderer& r) {
        if (std::string_view(r.Material) != "money") return;  // sizes first: most differ
        m_Renderer.emplace_back(&r);
        r.SetFloat("_Money", FillValue());  // the full wallet (as drawn unset); its slot exists before play
      },
      true);
}

// Maps the spent share of the wallet onto the shader's range: with a total of 10, a full wallet
// gives -1.2, 5 left gives -0.1 and an empty one gives 1.0. The total must not be 0.
float NPCManager::FillValue() const {
  return std::abs(m_TotalMoney - m_CurrentMoney) * 2.2f / m_TotalMoney - 1.2f;
}

void NPCManager::OnUpdate() {
  if (!IsPlaying()) {
    if (m_DecreaseMoneyTween.IsActive()) m_DecreaseMoneyTween.Pause();
    return;
  }
  if (!m_AnimationSet) {
    if (engine::Animator* a = m_NPCAnimator.Get()) a->SetTrigger(Constants::Start);
    m_AnimationSet = true;
  }
  if (m_IsDecreasing) UpdateMoneyBar();
}

void NPCManager::UpdateMoneyBar() {
  // Active but not playing means the drain was paused outside Playing. It resumes here, with the
  // exclamation that DecreaseMoney leaves out in that case.
  if (m_DecreaseMoneyTween.IsActive() && !m_DecreaseMoneyTween.IsPlaying()) {
    if (PlayerController* p = PlayerController::Instance()) p->StartDrawExclamation();
    m_DecreaseMoneyTween.Play();
  }
  if (m_DecreaseMoneyTween.IsActive()) {
    const float value = FillValue();
    for (auto& r : m_Renderer)
      if (engine::MeshRenderer* mr = r.Get()) mr->SetFloat("_Money", value);
  }
}

// The duration is fixed, so the rate depends on the amount: 10 units drain at about 1.67 per
// second, 14 at about 2.33. A restart spreads what is left over a fresh six seconds.
void NPCManager::DecreaseMoney() {
  if (engine::GameObject* row = m_LayoutGroup.Get()) row->SetActive(false);
  // Each drain pays what leaves the wallet from its own start: a collectible has just raised
  // m_CurrentMoney, and measuring from the value before it would pay the rise as a loss.
  m_LastValue = m_CurrentMoney;
  m_DecreaseMoneyTween =
      GetWorld()
          .Tweens()
          .To([this] { return m_CurrentMoney; }, [this](float v) { m_CurrentMoney = v; }, 0.0f, 6.0f,
              {.ease = engine::Ease::Linear, .target = this})
          .OnUpdate([this] {
            // Pays only this step's drop: from 10.0 to 9.9 she gets 1.0. Without moving
            // m_LastValue afterwards, the same loss would be paid again on the next step.
            if (PlayerController* p = PlayerController::Instance()) p->AddMoney((m_LastValue - m_CurrentMoney) * 10.0f);
            m_LastValue = m_CurrentMoney;
          })
          .OnComplete([this] {
            if (engine::Animator* a = m_NPCAnimator.Get()) a->SetBool(Constants::NPCWalk, true);
            GetWorld().Services().trace->Event("wallet_empty", {{"carrier", Object().Name()}});
            if (PlayerController* p = PlayerController::Instance()) p->StopMoney();
          });
  m_IsDecreasing = true;
  if (IsPlaying()) {
    if (PlayerController* p = PlayerController::Instance()) p->StartDrawExclamation();
  } else {
    m_DecreaseMoneyTween.Pause();
  }
}

void NPCManager::StopDecreasing() {
  m_DecreaseMoneyTween.Kill(false);
  if (PlayerController* p = PlayerController::Instance()) p->RestartExclamation();
}

void NPCManager::IncreaseCurrentMoney(float increaseValue) {
  // Raising both keeps the spent amount and enlarges the whole, so the bar moves back a little: 5
  // left of 10 shows -0.1, and after adding 2, 7 left of 12 shows about -0.28.
  m_TotalMoney += increaseValue;
  m_CurrentMoney += increaseValue;
  // The old tween has to go first: DecreaseMoney overwrites the handle, and two tweens would then
  // both write m_CurrentMoney.
  m_DecreaseMoneyTween.Kill(false);
  if (m_IsDecreasing) DecreaseMoney();
}

void NPCManager::TurnToRagdoll() {
  if (engine::Animator* a = m_NPCAnimator.Get()) a->SetEnabled(false);
  if (auto* box = Object().GetComponent<engine::BoxCollider>()) box->SetEnabled(false);
  if (engine::GameObject* root = m_Root.Get())
    if (auto* rag = root->GetComponentInParent<engine::Ragdoll>()) {
      rag->SetRagdollActive(true);
      rag->SetCollidersEnabled(true);
    }
}

void NPCManager::OnTriggerEnter(engine::Collider& other) {
  engine::GameObject& obj = other.Object();
  // The IsDestroyed() test keeps an item already taken, for instance by another carrier, from
  // paying twice.
  if (!obj.CompareTag(Tags::Collectible) || obj.IsDestroyed()) return;
  IncreaseCurrentMoney(2.0f);
  GetWorld().Destroy(&obj);
}

PP_COMPONENT_TYPE(NPCManager) {
  t.Field("m_TotalMoney", &NPCManager::m_TotalMoney);
  t.Field("m_LayoutGroup", &NPCManager::m_LayoutGroup);
  t.Field("m_DollarSign", &NPCManager::m_DollarSign);
  t.Field("m_Root", &NPCManager::m_Root);
  // The fill and the drain divide by the wallet's size.
  t.Check([](const NPCManager& m) -> std::string {
    // Written as a negated comparison so that NaN is refused too; the upper limit test below would
    // let it through.
    if (!(m.m_TotalMoney > 0.0f)) return "m_TotalMoney must be above 0 (the wallet's size)";
    if (m.m_TotalMoney > NPCManager::kMaxWallet)
      return fmt::format("m_TotalMoney {} is more than {} (the limit of a wallet)", m.m_TotalMoney, NPCManager::kMaxWallet);
    return "";
  });
}
