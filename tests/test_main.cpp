// The unit-test binary's main: the component types are registered once, as the app does at
// start-up, then GoogleTest runs.
#include <gtest/gtest.h>

#include "engine/serial/type_registry.h"
#include "game_types.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (!RegisterAllTypes(engine::TypeRegistry::Get())) return 1;
  return RUN_ALL_TESTS();
}
