#pragma once
// Wires a World for the game: its subsystems in frame order and the collision matrix. The app
// and the headless scene tests both start from here.
namespace engine {
class World;
}

void InstallGameSubsystems(engine::World& world);
