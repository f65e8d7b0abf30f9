# Precompiled headers: the standard library, glm and fmt make up most of what every translation
# unit parses (about 80 of its 130 thousand lines), so each target compiles them once. The lists
# hold only headers that do not change with the project; a project header here would rebuild
# every file whenever it changes. PP_PCH=OFF compiles without them (to check that every file
# includes what it uses).
option(PP_PCH "Precompile the common system headers" ON)

set(PP_PCH_HEADERS
  <algorithm> <array> <chrono> <cmath> <cstddef> <cstdint> <cstring> <deque> <filesystem>
  <functional> <map> <memory> <optional> <set> <span> <string> <string_view> <tuple>
  <type_traits> <unordered_map> <unordered_set> <utility> <variant> <vector>
  <glm/glm.hpp> <glm/gtc/matrix_transform.hpp> <glm/gtc/quaternion.hpp> <glm/gtc/type_ptr.hpp>
  <fmt/format.h>)

# pp_precompile(target [EXTRA header...]): the common list plus a target's own heavy headers.
function(pp_precompile target)
  # The browser build's compiler and library are left as they are.
  if(NOT PP_PCH OR EMSCRIPTEN)
    return()
  endif()
  cmake_parse_arguments(PCH "" "" "EXTRA" ${ARGN})
  target_precompile_headers(${target} PRIVATE ${PP_PCH_HEADERS} ${PCH_EXTRA})
  # clang stamps a precompiled header with its build time, which ccache would see as a new input
  # on every build.
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    target_compile_options(${target} PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
  endif()
endfunction()

# Test code is compiled for a quick build: light optimisation (outside Debug) and line tables only
# (a failure's or a sanitizer's stack still names files and lines). The code under test keeps the
# configuration's own flags.
function(pp_test_code target)
  target_compile_options(${target} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-Og> -g1)
endfunction()
