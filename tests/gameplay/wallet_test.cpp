// Carrier wallets in the real game scene: a collectible grows the wallet, and the growth reaches
// the player over the rest of the drain, whether the carrier picked it up while ridden or while
// walking free.
#include <gtest/gtest.h>

#include <string>

#include "engine/scene/world.h"
#include "game/game_manager.h"
#include "gameplay/game_rig.h"
#include "gameplay/npc_manager.h"
#include "gameplay/player_controller.h"

namespace {

using gameplay::GameRig;

// Steps until `done`, failing the test the first frame the player's money goes down.
bool StepWithoutLoss(GameRig& rig, const std::function<bool()>& done, int maxFrames) {
  float last = rig.Player().m_LevelEarnedMoney;
  for (int i = 0; i < maxFrames; ++i) {
    if (done()) return true;
    rig.Step();
    const float now = rig.Player().m_LevelEarnedMoney;
    EXPECT_GE(now, last) << "her money fell from " << last << " to " << now << " at frame "
                         << rig.World().GetTime().frameCount;
    if (now < last) return false;
    last = now;
  }
  return done();
}

TEST(SceneWalletTest, CollectiblesPayTheirTwoUnitsOverTheRestOfTheDrainAndNeverTakeMoney) {
  GameRig rig;
  rig.UseFixtureLevels({"Collectibles"});
  ASSERT_TRUE(rig.Launch());
  ASSERT_TRUE(rig.Tap("StartButton"));
  PlayerController& player = rig.Player();
  NPCManager* first = player.LastChild()->GetComponent<NPCManager>();
  NPCManager* walker = rig.Wallet("Walker");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(walker, nullptr);

  // The ridden carrier picks one up mid-drain: her money is ten times what left his grown wallet.
  ASSERT_TRUE(StepWithoutLoss(rig, [&] { return first->m_TotalMoney == 12.0f; }, 120)) << "CoinAhead was never picked up";
  EXPECT_EQ(rig.LevelObject("CoinAhead"), nullptr);
  ASSERT_TRUE(StepWithoutLoss(rig, [&] { return walker->m_TotalMoney == 12.0f; }, 120)) << "Walker never picked his up";
  EXPECT_FALSE(walker->IsDecreasing());
  EXPECT_NEAR(player.m_LevelEarnedMoney, 10.0f * (first->m_TotalMoney - first->CurrentMoney()), 0.05f);

  // The free carrier's grown wallet is paid in full once she rides him.
  ASSERT_TRUE(rig.JumpOnto("Walker"));
  // Measured from where his drain began (it may have paid a frame by now).
  const float atLanding = player.m_LevelEarnedMoney - 10.0f * (walker->m_TotalMoney - walker->CurrentMoney());
  ASSERT_TRUE(StepWithoutLoss(rig, [&] { return walker->CurrentMoney() < 0.1f; }, 6 * 60 + 30));
  ASSERT_TRUE(rig.StepUntilEvent("wallet_empty", 30));
  // The frame his wallet runs dry also takes the first unit of her own money loss.
  EXPECT_NEAR(player.m_LevelEarnedMoney - atLanding, 120.0f - 1.0f, 0.05f) << "ten units for each of his 12";
  EXPECT_TRUE(rig.Log().Errors().empty()) << rig.Log().Errors().front();
}

}  // namespace
