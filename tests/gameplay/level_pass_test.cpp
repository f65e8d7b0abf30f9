// Passing levels in the real game scene: the money that reaches the staircase becomes bills, the
// bills are paid out to the coin balance, the stair reached sets the bonus, and the level-passed
// tap loads the next level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/graphics/mesh_renderer.h"
#include "engine/graphics/text_mesh.h"
#include "engine/physics/collider.h"
#include "engine/scene/world.h"
#include "engine/time/time.h"
#include "engine/ui/label.h"
#include "game/game_manager.h"
#include "game/level.h"
#include "gameplay/game_rig.h"
#include "gameplay/npc_controller.h"
#include "gameplay/npc_manager.h"
#include "gameplay/player_controller.h"
#include "shared/registry.h"
#include "ui/gui_manager.h"
#include "ui/level_passed_panel.h"
#include "ui/level_reward.h"

namespace {

using gameplay::GameRig;

// The multiplier each stair sets, by stair index; the ninth stair sets 2.0.
constexpr float kStairMultiplier[] = {1.0f, 1.1f, 1.2f, 1.3f, 1.4f, 1.5f, 1.6f, 1.7f, 2.0f};
constexpr const char* kMoneyStack = "RiderHolder/Female/Hips/Spine/MoneyStack";
constexpr int kStartingCoins = 1000;

std::vector<double> Amounts(const std::vector<gameplay::TraceEvent>& payouts) {
  std::vector<double> out;
  for (const auto& p : payouts) out.push_back(p.Num("amount"));
  return out;
}

// What a passed level is worth: with money E at the staircase, e = E truncated is paid out as
// N = ceil(E / 20) bills, four at a time while more than three are left, each worth e / N
// (integer division), the rest in one flight; the climb meanwhile reaches one stair per group of
// four bills, and that stair's multiplier m pays the bonus (m - 1) * e.
struct ExpectedPayout {
  int bills = 0;
  int stair = 0;
  std::vector<double> flights;  // in order, the bonus last
  int coins = 0;                // added to the balance
};

ExpectedPayout Expect(float money) {
  ExpectedPayout x;
  const int e = static_cast<int>(std::trunc(money));
  x.bills = static_cast<int>(std::ceil(money / 20.0f));
  const int groups = x.bills > 3 ? (x.bills - 3 + 3) / 4 : 0;
  x.stair = std::min(groups, 8);
  const int share = x.bills > 0 ? e / x.bills : 0;
  for (int i = 0; i < 4 * groups; ++i) x.flights.push_back(share);
  const int rest = e - 4 * groups * share;
  if (rest > 0) x.flights.push_back(rest);
  const float m = kStairMultiplier[x.stair];
  const float bonus = m * static_cast<float>(e) - static_cast<float>(e);
  x.flights.push_back(bonus);
  x.coins = e + static_cast<int>(std::nearbyint(bonus));
  return x;
}

struct PassCase {
  const char* name;
  float wallet;  // of the carrier she jumps onto
  int minBills, maxBills;
};

TEST(ScenePassTest, PassedLevelPaysTheTruncatedMoneyAsBillsAndTheBonusOfTheStairReached) {
  const PassCase cases[] = {
      {"a few bills: paid as one remainder, first stair, no bonus", 5, 1, 3},
      {"one group of four, then the rest", 40, 4, 7},
      {"two groups: the third stair", 60, 8, 11},
      {"more bills than stairs: the top stair's 2.0", 300, 35, 1000},
  };
  for (const PassCase& c : cases) {
    SCOPED_TRACE(c.name);
    GameRig rig({.storedValues = {{std::string(Registry::CoinCountKey), kStartingCoins}}});
    rig.WriteLevel(1, GameRig::FixtureWithWallet("PassLevel", "Carrier1", c.wallet));
    rig.WriteLevelInfo(1);
    ASSERT_TRUE(rig.Launch());
    ASSERT_TRUE(rig.Tap("StartButton"));
    ASSERT_EQ(rig.State(), GameState::Playing);
    ASSERT_TRUE(rig.JumpOnto("Carrier1"));
    PlayerController& player = rig.Player();

    ASSERT_TRUE(rig.StepUntil([&] { return player.m_EndGame; }, 300)) << "she never reached the finish";
    const float atFinish = player.m_LevelEarnedMoney;
    engine::GameObject* stack = rig.PlayerChild(kMoneyStack);
    ASSERT_NE(stack, nullptr);
    float atStairs = -1.0f;
    int mostBills = 0;
    float afterStacking = -1.0f;
    const bool passed = rig.StepUntil(
        [&] {
          const int bills = stack->GetTransform().ChildCount();
          if (bills == 0 && mostBills == 0) atStairs = player.m_LevelEarnedMoney;
          if (bills > mostBills) afterStacking = player.m_LevelEarnedMoney;
          mostBills = std::max(mostBills, bills);
          return rig.State() == GameState::LevelPassed;
        },
        900);
    ASSERT_TRUE(passed) << "the level was not passed";

    // The drain stops at the finish: what reaches the stairs is what she had there.
    EXPECT_EQ(atStairs, atFinish);
    const ExpectedPayout x = Expect(atStairs);
    EXPECT_GE(x.bills, c.minBills) << "money " << atStairs;
    EXPECT_LE(x.bills, c.maxBills) << "money " << atStairs;
    EXPECT_EQ(mostBills, x.bills) << "money " << atStairs;
    // Each bill takes a twentieth of the money off the counter, which stops at 0.
    EXPECT_NEAR(afterStacking, std::max(0.0f, atStairs - static_cast<float>(x.bills) * atStairs / 20.0f), 1e-3f * atStairs);
    EXPECT_FALSE(rig.PlayerChild("MoneyBar")->ActiveSelf()) << "the money display goes once the bills are stacked";

    const auto flights = Amounts(rig.Events("payout"));
    EXPECT_EQ(flights, x.flights) << "money " << atStairs;
    double paid = 0;
    for (size_t i = 0; i + 1 < flights.size(); ++i) paid += flights[i];
    EXPECT_EQ(paid, std::trunc(atStairs)) << "the bills pay out the truncated money exactly";

    // The climb fired the stairs up to the one reached, in order, and each took the stair material.
    const auto stairs = rig.Events("stair");
    ASSERT_EQ(stairs.size(), static_cast<size_t>(x.stair + 1));
    for (int k = 0; k <= x.stair; ++k) {
      EXPECT_EQ(stairs[static_cast<size_t>(k)].Num("index"), k);
      EXPECT_EQ(stairs[static_cast<size_t>(k)].Num("multiplier"), static_cast<double>(kStairMultiplier[k]));
    }
    for (int k = 0; k < 9; ++k) {
      engine::GameObject* step = rig.LevelObject("Stair" + std::to_string(k));
      ASSERT_NE(step, nullptr);
      EXPECT_EQ(step->GetComponent<engine::MeshRenderer>()->Material, k <= x.stair ? "glow" : "lit") << "stair " << k;
    }
    EXPECT_EQ(player.m_Multiplier, kStairMultiplier[x.stair]);

    // Every flight has landed before the level is passed, and the balance is stored and flushed.
    EXPECT_EQ(Registry::CoinCount(), kStartingCoins + x.coins);
    EXPECT_EQ(rig.Manager().CoinCount, kStartingCoins + x.coins);
    const auto coins = rig.Events("coins");
    ASSERT_FALSE(coins.empty());
    EXPECT_EQ(coins.back().Num("balance"), kStartingCoins + x.coins);
    EXPECT_FALSE(rig.Prefs().HasUnsavedChanges());
    EXPECT_EQ(Registry::CurrentLevelNo(), 2) << "the stored level rises at the pass";
    EXPECT_TRUE(player.GetAnimator()->GetBool("Victory"));
    EXPECT_EQ(rig.SocialNames(), (std::vector<std::string>{"StartLevel", "PassLevel"}));

    // The panel counts this level's coins up (not the balance) and then shows the multiplier.
    auto* earned = rig.World().Find("Earned")->GetComponent<engine::Label>();
    auto* multiplier = rig.World().Find("Multiplier")->GetComponent<engine::Label>();
    engine::Transform& badge = rig.World().Find("Badge")->GetTransform();
    rig.Step(30);
    if (x.coins > 0) {
      EXPECT_LT(std::stoi(earned->Text.substr(1)), x.coins) << "still counting";
    }
    EXPECT_EQ(badge.LocalScale().x, 0.0f) << "the multiplier waits for the count";
    rig.Step(60);
    EXPECT_EQ(earned->Text, "+" + std::to_string(x.coins));
    EXPECT_EQ(multiplier->Text, FormatMultiplier(kStairMultiplier[x.stair]));
    EXPECT_NEAR(badge.LocalScale().x, 1.0f, 1e-3f);
    EXPECT_TRUE(rig.Log().Errors().empty()) << rig.Log().Errors().front();
  }
}

TEST(ScenePassTest, LevelPassedTapLoadsTheNextLevelWithEverythingReset) {
  GameRig rig;
  rig.WriteLevel(1, GameRig::FixtureWithWallet("PassLevel", "Carrier1", 300));
  rig.WriteLevel(2, GameRig::FixtureText("QuickLevel"));
  rig.WriteLevelInfo(2);
  ASSERT_TRUE(rig.Launch());
  ASSERT_TRUE(rig.Tap("StartButton"));
  ASSERT_TRUE(rig.JumpOnto("Carrier1"));
  ASSERT_TRUE(rig.StepUntilState(GameState::LevelPassed, 1200));
  PlayerController& player = rig.Player();
  ASSERT_EQ(player.m_Multiplier, 2.0f) << "the first level is passed on the top stair";
  EXPECT_EQ(GuiManager::Instance()->LevelPassedPanel.Get()->LevelCompletedText.Get()->Text, "LEVEL 1 COMPLETED");
  EXPECT_EQ(Registry::CurrentLevelNo(), 2);
  EXPECT_FALSE(rig.Prefs().HasUnsavedChanges()) << "the raised level number is flushed at once";
  const int coinsAfterFirst = Registry::CoinCount();

  engine::Ref<Level> first = rig.Manager().CurrentLevel;
  engine::Ref<engine::GameObject> firstCarrier = player.LastChild();
  const size_t mark = rig.TraceMark();
  ASSERT_TRUE(rig.Tap("ContinueButton"));
  EXPECT_EQ(rig.State(), GameState::Playing);
  const auto loads = rig.Events("level_loaded", mark);
  ASSERT_EQ(loads.size(), 1u);
  EXPECT_EQ(loads[0].Num("level"), 2);
  EXPECT_EQ(loads[0].Str("template"), "Levels/Level002");
  EXPECT_EQ(first.Get(), nullptr) << "the passed level is destroyed";
  ASSERT_NE(rig.Manager().CurrentLevel.Get(), nullptr);
  EXPECT_EQ(rig.Manager().CurrentLevel->Object().Name(), "QuickLevel");

  // The reset: start point, a fresh first carrier, and nothing left of the last staircase.
  EXPECT_EQ(player.m_Multiplier, 1.0f) << "the multiplier belongs to one staircase";
  EXPECT_FALSE(player.m_EndGame);
  EXPECT_EQ(player.m_LevelEarnedMoney, 0.0f);
  EXPECT_EQ(rig.PlayerChild("MoneyBar/Money")->GetComponent<engine::TextMesh>()->Text, "0");
  EXPECT_TRUE(rig.PlayerChild("MoneyBar")->ActiveSelf());
  EXPECT_EQ(rig.PlayerChild(kMoneyStack)->GetTransform().ChildCount(), 0);
  EXPECT_EQ(firstCarrier.Get(), nullptr) << "the ridden carrier of the passed level is gone";
  EXPECT_EQ(player.GetTransform().Position(), glm::vec3(0.0f));
  EXPECT_EQ(player.GetTransform().Rotation(), glm::quat(1, 0, 0, 0));
  EXPECT_EQ(player.m_Speed, 5.0f);
  EXPECT_FALSE(player.GetAnimator()->GetBool("Victory"));
  EXPECT_FALSE(player.GetAnimator()->GetBool("StartClimbing"));
  ASSERT_TRUE(rig.StepUntil([&] { return player.LastChild() != nullptr; }, 3)) << "she lands on the new first carrier";
  EXPECT_EQ(player.LastChild()->Name(), "Carrier");
  rig.Step(20);
  EXPECT_NE(player.GetAnimator()->CurrentStateName(), "Idle") << "play starts the rider's ride again";

  // The second level plays through on its own first carrier and pays from its own stair.
  ASSERT_TRUE(rig.StepUntilState(GameState::LevelPassed, 900));
  const auto payouts = Amounts(rig.Events("payout", mark));
  ASSERT_FALSE(payouts.empty());
  EXPECT_EQ(payouts.back(), 0.0) << "a one-bill staircase ends on the first stair: no bonus";
  EXPECT_EQ(Registry::CoinCount(), coinsAfterFirst + static_cast<int>(payouts.front()));
  EXPECT_EQ(Registry::CurrentLevelNo(), 3);
  std::vector<engine::AnalyticsCall> calls;
  for (const auto& e : rig.Analytics().events) calls.push_back(e.call);
  using engine::AnalyticsCall;
  EXPECT_EQ(calls, (std::vector<AnalyticsCall>{AnalyticsCall::LevelStarted, AnalyticsCall::LevelCompleted,
                                              AnalyticsCall::LevelStarted, AnalyticsCall::LevelCompleted}));
  std::vector<int> levels;
  for (const auto& e : rig.Analytics().events) levels.push_back(e.level);
  EXPECT_EQ(levels, (std::vector<int>{1, 1, 2, 2}));
  EXPECT_TRUE(rig.Log().Errors().empty()) << rig.Log().Errors().front();
}

}  // namespace
