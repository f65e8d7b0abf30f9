#pragma once
// The player character: one-finger aim in slow motion, the ballistic throw onto the next carrier,
// the ride on the carrier's shoulders, the level money with its warning and bill stack, the
// finish and staircase, and the reset, fall and death. Lives for the whole run; levels are
// loaded and destroyed around it.
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/callback.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/serial/template_pool.h"

namespace engine {
class MeshRenderer;
class ObjectTemplate;
class Rigidbody;
class Animator;
class GameObject;
class Collider;
class Transform;
}  // namespace engine

class NPCController;

class PlayerController : public engine::Component {
 public:
  [[nodiscard]] static PlayerController* Instance() { return m_Instance; }

  // Scene values.
  float m_ForceMultiplier = 0.05f;  // world units per pixel of drag
  int m_LineSegmentCount = 20;
  std::vector<engine::Ref<engine::GameObject>> m_LineSpheres;
  engine::Ref<engine::GameObject> m_TargetObject;
  std::string m_InitialCarrier;  // template path of the first carrier
  engine::Ref<engine::GameObject> m_MoneyText;
  engine::Ref<engine::GameObject> m_Exclamation;
  engine::Ref<engine::GameObject> m_FemaleObj;
  engine::Ref<engine::GameObject> m_Root;
  engine::Ref<engine::GameObject> m_MoneyStackRef;
  std::string m_MoneyStackObj;  // template path of one bill
  engine::Ref<engine::GameObject> m_MoneyBar;

  // Per-level state (public where other components of the game read or write it).
  NPCController* PossibleTarget() const;
  float m_Speed = 5.0f;
  float m_ExclamationSpeed = 2.0f;
  float m_Multiplier = 1.0f;
  float m_LevelEarnedMoney = 0.0f;
  bool m_EndGame = false;
  bool m_CheckForCollision = false;
  int m_StackCount = 0;
  int m_levelEndEarnedMoney = 0;
  int m_remainingMoney = 0;
  float m_ThrowTime = 0.0f;
  glm::vec3 m_ThrowVelocity{0.0f};
  glm::vec3 m_NewPos{0.0f};
  bool m_IsThrown = false;
  bool m_IfTargetPossible = false;
  bool m_InputStarted = false;

  // Raised when the finish sequence starts; every carrier listens.
  engine::CallbackList<> EndGame;

  [[nodiscard]] engine::GameObject* LastChild() const;
  // True while her own money drains because the ridden carrier's wallet is empty (from StopMoney
  // until a jump, the finish or her death).
  [[nodiscard]] bool IsLosingMoney() const { return m_LosingMoney; }

  void SetTargetPossiblity(bool isPossible, NPCController* possibleTarget);
  bool Calculation(glm::vec3 newPos);
  void UpdateTrajectory();
  void HideTrajectory();
  void UpdateSphereScales();
  void Throw(glm::vec3 newPos);
  void SetDoesHaveChild(bool haveChild, engine::GameObject* child);
  void SetThrown() { m_IsThrown = false; }
  void CancelInput();
  void WalkFuncs() { m_Speed = 4.0f; }
  // The landing, called by PlayerManager on every collision of the player's body.
  void OnBodyCollision(engine::GameObject& other);
  void FixPositions();

  // Money.
  void AddMoney(float money);
  void StopMoney();
  void StartDrawExclamation();
  void RestartExclamation();
  void DrawExclamation();
  void FasterExclamation();
  void StackMoney();
  void DestroyMoney();
  void DestroyOneMoney();

  // Ending.
  void FinishFuncs();
  void FinishingGame();
  void ProgressGame();
  void SetMultiplier(float multiplier) { m_Multiplier = multiplier; }

  // Reset, fall and death.
  void ResetPosAndChild();
  void SetDamping();
  void FallFunc();
  void Die();
  // How many bills a payout of the current level may stack (see StartStackMoney): the spares
  // made while the level loads.
  [[nodiscard]] int PayoutBills() const;
  void TurnToRagdoll();

  [[nodiscard]] engine::Animator* GetAnimator() const;
  [[nodiscard]] engine::Rigidbody* Body() const;

  void OnCreate() override;
  void OnDestroy() override;
  void OnStart() override;
  void OnUpdate() override;
  void OnFixedStep() override;
  void OnTriggerEnter(engine::Collider& other) override;

 private:
  engine::Routine DecreaseMoney();
  engine::Routine StartStackMoney();
  void HandleInput();
  void EndAim();
  [[nodiscard]] bool SeatInKillVolume() const;
  void SetDotsColor(const glm::vec4& color);
  [[nodiscard]] engine::Transform* MoneyStack() const;
  void SetMarkerColor(const glm::vec4& color);
  void SetMarkerShown(bool shown);
  bool m_MarkerShown = true;  // the template's renderers start enabled
  void SetMoneyText(int value);
  engine::Transform* ChildAt(int index) const;

  static inline PlayerController* m_Instance = nullptr;
  float defaultFixedDeltaTime = 0.02f;
  glm::vec3 m_InitialPos{0.0f};
  bool m_DoesHaveChild = false;
  engine::Ref<engine::GameObject> m_LastChild;
  engine::Ref<NPCController> m_PossibleTarget;
  engine::Ref<engine::Rigidbody> rb;
  engine::Ref<engine::Animator> m_Animator;
  bool m_Drawing = false;
  bool m_LosingMoney = false;
  bool m_FinishDone = false;  // FinishFuncs runs at most once per level
  bool m_Dead = false;        // one death per life: a second one schedules nothing
  std::vector<engine::Ref<engine::MeshRenderer>> m_DotRenderers;
  // The payout's bills: made while a level loads, as many as the most a payout has used so far.
  static constexpr int kSpareBills = 24;
  static constexpr int kMostSpareBills = 160;
  std::shared_ptr<const engine::ObjectTemplate> m_BillTemplate;
  engine::TemplatePool m_BillPool;
  int m_MostBills = 0;
  const char* m_DeathCause = "EndingTrigger";  // for the trace: "EndingTrigger", "money" or "pit"
};
PP_COMPONENT_TYPE(PlayerController);
