# The include roots: the folders each target's #include "..." lines are looked up in, and so all
# that its code can name. They are the layering, and the compiler enforces it:
#   PP_ENGINE_ROOT         engine/... whole: the engine's own code (and the tests) build with it;
#                          it holds no game header, so engine code cannot include one.
#   PP_ENGINE_PUBLIC_ROOT  every engine header outside an internal/ folder: what engine_core and
#                          engine_sdl export, so game code cannot include an engine internal.
#   PP_GAME_ROOT           the game's folders and src/*.h: what the game library exports.
# The app's own headers are src/app (app_core exports it). Tests, benchmarks and fuzz targets
# may look at engine internals too: pp_engine_internals(target).
#
# The roots are folders of symbolic links under the build folder, made at configure time; the
# CONFIGURE_DEPENDS globs configure again when a header comes or goes. Includes that climb out
# with "../" would get around the roots: tests/layering refuses them.
get_filename_component(PP_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
set(PP_INCLUDE_ROOTS ${CMAKE_BINARY_DIR}/include)
set(PP_ENGINE_ROOT ${PP_INCLUDE_ROOTS}/engine)
set(PP_ENGINE_PUBLIC_ROOT ${PP_INCLUDE_ROOTS}/engine_public)
set(PP_GAME_ROOT ${PP_INCLUDE_ROOTS}/game)

file(MAKE_DIRECTORY ${PP_ENGINE_ROOT} ${PP_GAME_ROOT})
file(CREATE_LINK ${PP_ROOT}/src/engine ${PP_ENGINE_ROOT}/engine SYMBOLIC)

# One link per public header, so that a header moved into internal/ leaves the tree.
file(REMOVE_RECURSE ${PP_ENGINE_PUBLIC_ROOT})
file(GLOB_RECURSE _pp_engine_headers CONFIGURE_DEPENDS RELATIVE ${PP_ROOT}/src ${PP_ROOT}/src/engine/*.h)
foreach(_h ${_pp_engine_headers})
  if(_h MATCHES "/internal/")
    continue()
  endif()
  get_filename_component(_d ${_h} DIRECTORY)
  file(MAKE_DIRECTORY ${PP_ENGINE_PUBLIC_ROOT}/${_d})
  file(CREATE_LINK ${PP_ROOT}/src/${_h} ${PP_ENGINE_PUBLIC_ROOT}/${_h} SYMBOLIC)
endforeach()

set(PP_GAME_FOLDERS game gameplay ui config analytics feedback debug util shared)
foreach(_d ${PP_GAME_FOLDERS})
  file(CREATE_LINK ${PP_ROOT}/src/${_d} ${PP_GAME_ROOT}/${_d} SYMBOLIC)
endforeach()
file(GLOB _pp_game_top CONFIGURE_DEPENDS RELATIVE ${PP_ROOT}/src ${PP_ROOT}/src/*.h)
foreach(_h ${_pp_game_top})
  file(CREATE_LINK ${PP_ROOT}/src/${_h} ${PP_GAME_ROOT}/${_h} SYMBOLIC)
endforeach()

# Lets `target` include engine internals: the engine's own libraries, and tests, benchmarks and
# fuzz targets that look inside it. First in the search, so each engine header has one path.
function(pp_engine_internals target)
  target_include_directories(${target} BEFORE PRIVATE ${PP_ENGINE_ROOT})
endfunction()
