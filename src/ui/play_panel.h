#pragma once
// The play HUD: level number, coin balance, the level's progress bar, and the dollar signs that
// fly to the coin counter and pay out as they arrive.
#include <string>

#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/serial/template_pool.h"

namespace engine {
class Label;
class Image;
class RectTransform;
}  // namespace engine

class PlayPanel : public engine::Component {
 public:
  // Fills with the rider's way from the level's start point to its finish line.
  engine::Ref<engine::Image> ProgressBar;
  engine::Ref<engine::Label> LevelText;
  engine::Ref<engine::Label> MoneyText;
  engine::Ref<engine::RectTransform> CoinContainer;
  engine::Ref<engine::RectTransform> DollarContainer;
  std::string DollarUISign;  // template path of one flying dollar sign

  void UpdatePanel();
  void DollarUITween(float levelEarnedMoney);
  // The progress bar's fill for the current level and the rider's place on it.
  void UpdateProgress();
  void OnStart() override;
  void OnUpdate() override;
  void OnDestroy() override;

 private:
  // The flying signs of a payout are made while a level loads, as many as the most one payout
  // has used so far (and a few more).
  void FillDollarSigns();
  static constexpr int kSpareSigns = 24;
  bool m_Subscribed = false;
  engine::Ref<engine::GameObject> m_ProgressLevel;  // the level the finish line below belongs to
  engine::Ref<engine::GameObject> m_FinishLine;
  engine::TemplatePool m_Signs;
  int m_SignsUsed = 0;
  int m_MostSigns = 0;
};
PP_COMPONENT_TYPE(PlayPanel);

// The rider's progress along a level, 0 at `startZ` to 1 at `finishZ` (world z), clamped; 0
// when the finish is not ahead of the start.
[[nodiscard]] float LevelProgress(float startZ, float finishZ, float riderZ);
