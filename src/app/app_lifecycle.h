#pragma once
// What the app does when the platform reports that it left or came back to the foreground.
namespace engine {
class World;
class PrefsStore;
}  // namespace engine

// Flushes the saved game (the system may end a background app without warning), then tells the
// scene it is paused.
void EnterBackground(engine::World& world, engine::PrefsStore& prefs);
// Tells the scene it runs again; the analytics sender starts or re-activates the social service.
void EnterForeground(engine::World& world);
