#pragma once
// Object tags by which gameplay recognises level objects. They are a contract with the level
// templates.
struct Tags {
  static constexpr const char* Stuckable = "Stuckable";            // every carrier's root object
  static constexpr const char* GroundCheckNPC = "GroundCheckNPC";  // a carrier's ground probe child
  static constexpr const char* Finish = "Finish";                  // the finish-line trigger
  static constexpr const char* StairsStart = "StairsStart";        // the trigger at the stairs' foot
  static constexpr const char* EndingTrigger = "EndingTrigger";    // triggers that kill the player
  static constexpr const char* Collectible = "Collectible";        // wallet pick-ups on the track
};
