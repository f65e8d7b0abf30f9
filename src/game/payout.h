#pragma once
// The staircase's payout into the coin balance. The level's money is fractional, coins are not.
class GameManager;

// Adds `amount` coins to the balance and stores it (a flush point): the amount is rounded half to
// even and added in 64 bits. An amount that is not finite or beyond 4e9, or a balance that would
// pass INT32_MAX, is refused with an error line; a result below zero changes nothing.
void PayCoins(GameManager& gm, float amount);
