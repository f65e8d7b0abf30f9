// Level, scene and object templates: ObjectTemplate::Parse on raw bytes, then, when it is
// accepted, an instance in a World with the game's subsystems. A refused file must say where and
// why; an accepted one must build and tear down cleanly.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/core/log.h"
#include "engine/scene/world.h"
#include "engine/serial/object_template.h"
#include "engine/serial/resource_store.h"
#include "fuzz_check.h"
#include "game/game_setup.h"
#include "headless_world.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using fuzz::Check;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  engine::LogCapture log;
  {
    HeadlessWorld world;  // memory-only preferences: nothing reaches the disk
    // Nested templates resolve against an empty folder: they fail cleanly as missing files.
    world.Resources().SetRoot(std::filesystem::temp_directory_path() / "pp_template_fuzz_empty");
    InstallGameSubsystems(world);
    std::string error;
    auto tpl = engine::ObjectTemplate::Parse(text, "fuzz.json", world.Types(), &world.Resources(), error);
    if (!tpl) {
      Check(error.rfind("fuzz.json: ", 0) == 0, "a refusal does not name the file");
    } else if (tpl->IsScene()) {
      tpl->InstantiateSceneRoots(world);
    } else {
      tpl->Instantiate(world);
    }
    for (int i = 0; i < 3; ++i) world.Step(1.0f / 60.0f);
  }
  return 0;
}
