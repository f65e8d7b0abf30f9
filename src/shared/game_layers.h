#pragma once
// Physics layers of the game's objects. The collision matrix (see game_setup.cpp) lets each
// kind of object meet only what it must: the aim marker sees only carriers, a carrier's ground
// probe only the ground volumes, and so on.
enum GameLayer : int {
  kLayerDefault = 0,       // static scenery
  // The track's floor (the framework's Layer::Ground). It holds ragdolls but not the player's
  // body: a missed jump falls through it into the kill volume under the track, so that volume
  // can stay below the carriers' feet.
  kLayerGround = 8,
  kLayerCarrier = 9,       // carrier bodies
  kLayerPlayer = 10,       // the player's body
  kLayerMarker = 11,       // the aim marker's trigger
  kLayerVolumes = 12,      // finish line, stairs start, kill volumes
  kLayerRagdoll = 13,      // ragdoll bones
  kLayerProbe = 14,        // a carrier's ground probe
  kLayerPickup = 15,       // collectibles
  kLayerGroundVolume = 16, // volumes that make carriers fall
};
