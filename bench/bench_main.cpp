// The main of every benchmark binary: the component types are registered once, then Google
// Benchmark runs the suites the binary holds.
#include <benchmark/benchmark.h>

#include "engine/serial/type_registry.h"
#include "game_types.h"

int main(int argc, char** argv) {
  if (!RegisterAllTypes(engine::TypeRegistry::Get())) return 1;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
