/*
 * Adds a fractional payout to the whole-number coin balance, making its refusals before the
 * balance is touched.
 */
#include "game/payout.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/core/log.h"
#include "game/game_manager.h"

void PayCoins(GameManager& gm, float amount) {
  // Round half to even, then add in 64 bits: a balance never wraps around.
  const double rounded = std::nearbyint(static_cast<double>(amount));
  // NaN and infinity survive the rounding, and casting them to int64_t is undefined, so this test
  // must precede the sum.
  if (!std::isfinite(rounded) || std::abs(rounded) > 4.0e9) {
    engine::Log::Errorf("a payout of {} coins is out of range and was refused", amount);
    return;
  }
  const int64_t sum = static_cast<int64_t>(rounded) + static_cast<int64_t>(gm.CoinCount);
  if (sum > std::numeric_limits<int32_t>::max()) {
    engine::Log::Errorf("the coin balance would pass {} and the payout was refused", std::numeric_limits<int32_t>::max());
    return;
  }
  // 2.5 pays 2 coins, 3.5 pays 4.
  if (sum >= 0) gm.UpdateCoins(static_cast<int>(sum), true);
}
