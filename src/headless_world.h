#pragma once
// The game without a device: headless services of its own (see headless_services.h) with every
// component type of the engine and the game registered and the table bound to the game's static
// classes while they live, and a World over them. Tests, benchmarks and tools run on it.
//
//   HeadlessWorld world;
//   world.Headless().Audio().played   // what the game asked of a service
//
//   HeadlessTable services;           // the table alone, for the game's static classes
//   services.Table().prefs = &store;
#include "engine/scene/world.h"
#include "engine/services/headless_services.h"
#include "game/game_types.h"
#include "shared/game_services.h"

class HeadlessTable {
 public:
  HeadlessTable() { RegisterAllTypes(m_Headless.Types()); }
  HeadlessTable(const HeadlessTable&) = delete;
  HeadlessTable& operator=(const HeadlessTable&) = delete;
  [[nodiscard]] engine::HeadlessServices& Headless() { return m_Headless; }
  [[nodiscard]] engine::Services& Table() { return m_Headless.Table(); }

 private:
  engine::HeadlessServices m_Headless;
  ScopedGameServices m_Bound{m_Headless.Table()};
};

// The services come first and go last: the World runs on them.
class HeadlessWorld : private HeadlessTable, public engine::World {
 public:
  HeadlessWorld() : engine::World(HeadlessTable::Table()) {}
  using HeadlessTable::Headless;
};
