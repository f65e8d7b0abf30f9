#pragma once
// What the gameplay components ask of the game flow: whether the game is being played, and which
// object is the live level (released carriers are put under it, and go with it).
namespace engine {
class GameObject;
}

// True while GameManager's state is Playing (false without a GameManager).
[[nodiscard]] bool IsPlaying();
// The root object of GameManager's current level, or null.
[[nodiscard]] engine::GameObject* LiveLevelRoot();
