#pragma once
// Names of the animation parameters of the rider's and the carriers' controllers. They are a
// contract with the animation assets: the same name can be a bool on one controller and a
// trigger on the other.
struct Constants {
  static constexpr const char* Start = "Start";                  // trigger on both: play begins
  static constexpr const char* JumpingReady = "JumpingReady";    // rider bool: aiming pose
  static constexpr const char* Jumping = "Jumping";              // rider bool: in flight
  static constexpr const char* Landed = "Landed";                // rider bool: on a carrier
  static constexpr const char* Money = "Money";                  // rider bool: money pose
  // Carrier bool for the walking gait. The asset's parameter is called "isMoneyEnd".
  static constexpr const char* NPCWalk = "isMoneyEnd";
  static constexpr const char* NoMoney = "NoMoney";              // rider bool: out-of-money pose
  static constexpr const char* LevelEnd = "LevelEnd";            // rider trigger, carrier bool
  static constexpr const char* StartClimbing = "StartClimbing";  // rider bool: climb the stairs
  static constexpr const char* Victory = "Victory";              // rider bool: celebration
  static constexpr const char* Fall = "Fall";                    // bool on both
  static constexpr const char* Walk = "Walk";                    // rider bool: walk to the stairs
  static constexpr const char* Restart = "Restart";              // rider trigger: back to idle

  // Build stamp of the game framework; informational only, nothing reads it.
  static constexpr const char* FoundationVersion = "20200804.1703";
};
