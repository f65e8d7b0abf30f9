#pragma once
// A carrier's wallet: shown as a row of dollar signs, then drained into the player over six
// seconds of game time (ten player units per wallet unit) with the "_Money" fill on its body.
#include <string>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/tween/tween.h"

namespace engine {
class Animator;
class MeshRenderer;
}  // namespace engine

class NPCManager : public engine::Component {
 public:
  // The largest wallet a level may give (units): far above any real level (they give up to 14), and
  // a bound on the dollar signs one carrier builds (one per 10 units) and on the level's money.
  static constexpr float kMaxWallet = 1000.0f;

  float m_TotalMoney = 10.0f;  // wallet units; the level loader refuses 0 or less, or above kMaxWallet
  engine::Ref<engine::GameObject> m_LayoutGroup;
  std::string m_DollarSign;  // template path of one sign
  engine::Ref<engine::GameObject> m_Root;

  [[nodiscard]] float CurrentMoney() const { return m_CurrentMoney; }
  [[nodiscard]] bool IsDecreasing() const { return m_IsDecreasing; }
  [[nodiscard]] float FillValue() const;

  void DecreaseMoney();
  void StopDecreasing();
  void IncreaseCurrentMoney(float increaseValue);
  void TurnToRagdoll();
  void UpdateMoneyBar();

  void OnStart() override;
  void OnUpdate() override;
  void OnTriggerEnter(engine::Collider& other) override;

 private:
  float m_CurrentMoney = 0.0f;
  float m_LastValue = 0.0f;
  engine::Tween m_DecreaseMoneyTween;
  bool m_IsDecreasing = false;
  bool m_AnimationSet = false;
  engine::Ref<engine::Animator> m_NPCAnimator;
  std::vector<engine::Ref<engine::MeshRenderer>> m_Renderer;
};
PP_COMPONENT_TYPE(NPCManager);
