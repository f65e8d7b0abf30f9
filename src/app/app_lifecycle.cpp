/*
 * Passes foreground changes on to the scene, saving the preferences before announcing a pause.
 */
#include "app_lifecycle.h"

#include "engine/scene/world.h"
#include "engine/services/prefs_store.h"

void EnterBackground(engine::World& world, engine::PrefsStore& prefs) {
  prefs.Save();
  world.ApplicationPause(true);
}

void EnterForeground(engine::World& world) { world.ApplicationPause(false); }
