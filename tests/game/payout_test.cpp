// The staircase's payout into the coin balance: fractional money becomes whole coins, and a
// balance never wraps around.
#include "game/payout.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "game/game_flow_fixture.h"

namespace {

using gameflow::GameFlowTest;

TEST_F(GameFlowTest, PayCoinsRoundsHalfToEvenStoresAndRefusesWhatWouldWrap) {
  gameflow::WriteLevels(dir.Path(), 1);
  Launch(dir.Path());
  GameManager* gm = CreateManager();
  ASSERT_NE(gm, nullptr);
  Frames();
  struct Row {
    int balance;
    float amount;
    int after;
    bool refusedWithError;
  };
  const Row rows[] = {
      {100, 10.5f, 110, false},  // half to even
      {100, 11.5f, 112, false},
      {100, 0.4f, 100, false},
      {5, -7.0f, 5, false},  // below zero: nothing at all
      {5, -5.0f, 0, false},
      {INT_MAX - 10, 10.0f, INT_MAX, false},
      {INT_MAX - 10, 11.0f, INT_MAX - 10, true},
      {0, 5.0e9f, 0, true},
      {0, NAN, 0, true},
      {0, INFINITY, 0, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.balance) + " + " + std::to_string(r.amount));
    gm->UpdateCoins(r.balance, true);
    engine::LogCapture cap;
    PayCoins(*gm, r.amount);
    EXPECT_EQ(gm->CoinCount, r.after);
    EXPECT_EQ(Registry::CoinCount(), r.after);
    EXPECT_FALSE(prefs.HasUnsavedChanges()) << "a payout is a flush point";
    EXPECT_EQ(cap.Errors().size(), r.refusedWithError ? 1u : 0u);
  }
}

}  // namespace
