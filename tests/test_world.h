#pragma once
// What most tests run on: the game without a device (headless_world.h).
//
//   testutil::TestWorld world;
//   world.Headless().Audio().played   // what the game asked of a service
#include "engine/serial/type_registry.h"
#include "game/game_types.h"
#include "headless_world.h"

namespace testutil {

using TestWorld = HeadlessWorld;
using BoundServices = HeadlessTable;

// Every component type of the engine and the game, for parsing templates outside any World.
[[nodiscard]] inline const engine::TypeRegistry& AllTypes() {
  static const engine::TypeRegistry& types = *[] {
    auto* t = new engine::TypeRegistry();
    RegisterAllTypes(*t);
    return t;
  }();
  return types;
}

}  // namespace testutil
