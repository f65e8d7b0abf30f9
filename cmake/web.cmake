# The browser build (the "web" preset, which names emscripten's toolchain file): WebAssembly with WebGL 2.
# Everything that differs from the native builds is decided in this file:
#   * the libraries come from the wasm prefix that scripts/web_prefix.sh builds from Debian's
#     source packages (no pkg-config: the targets below carry the native lookups' names, so the
#     rest of the build is the same);
#   * header-only Debian libraries are read through the prefix's links to them; fmt is used
#     header-only (its packaged CMake config refuses a 32-bit target);
#   * emscripten 3.1.6's libc++ 13 lacks <coroutine>: web/compat supplies it;
#   * catch blocks only run with -fexceptions, and the JSON loaders rely on catching.
# The page, its loader and the packaged assets are set up at the end (pp_web_app).
get_filename_component(PP_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
set(PP_WASM_PREFIX "" CACHE PATH "Libraries built for wasm by scripts/web_prefix.sh")
if(NOT EXISTS "${PP_WASM_PREFIX}/.complete")
  message(FATAL_ERROR "PP_WASM_PREFIX (\"${PP_WASM_PREFIX}\") is not a finished wasm prefix: "
    "run scripts/web.sh, or pass -DPP_WASM_PREFIX=$(bash scripts/web_prefix.sh)")
endif()
# The toolchain searches only the emscripten sysroot and these folders, so the host's own
# x86-64 libraries can never be picked up by mistake.
list(APPEND CMAKE_FIND_ROOT_PATH "${PP_WASM_PREFIX}")

include_directories(BEFORE SYSTEM ${PP_ROOT}/web/compat)
# -sUSE_SDL=0 keeps emscripten's own SDL 1 headers off the include path (and its ports, which
# would download, out of the link).
add_compile_options(-fexceptions -sUSE_SDL=0)
add_link_options(-fexceptions -sUSE_SDL=0)

set(_inc ${PP_WASM_PREFIX}/include)
add_library(pp_wasm_headers INTERFACE IMPORTED)
set_target_properties(pp_wasm_headers PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${_inc}")
foreach(_t nlohmann_json::nlohmann_json glm::glm fmt::fmt)
  add_library(${_t} INTERFACE IMPORTED)
  set_target_properties(${_t} PROPERTIES INTERFACE_LINK_LIBRARIES pp_wasm_headers)
endforeach()
set_target_properties(fmt::fmt PROPERTIES INTERFACE_COMPILE_DEFINITIONS FMT_HEADER_ONLY)

add_library(PkgConfig::BULLET INTERFACE IMPORTED)
set_target_properties(PkgConfig::BULLET PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${_inc}/bullet"
  INTERFACE_LINK_LIBRARIES "${PP_WASM_PREFIX}/lib/libBulletDynamics.a;${PP_WASM_PREFIX}/lib/libBulletCollision.a;${PP_WASM_PREFIX}/lib/libLinearMath.a")

if(PP_BUILD_APP_SDL)
  # The prefix's SDL2, not the sysroot's stand-in for emscripten's own port.
  find_package(SDL2 CONFIG REQUIRED PATHS ${PP_WASM_PREFIX}/lib/cmake/SDL2 NO_DEFAULT_PATH)
  if(NOT TARGET SDL2::SDL2)
    add_library(SDL2::SDL2 INTERFACE IMPORTED)
    set_target_properties(SDL2::SDL2 PROPERTIES INTERFACE_LINK_LIBRARIES SDL2::SDL2-static)
  endif()
  # GL ES 3 is WebGL 2 in emscripten's own GL library.
  add_library(PkgConfig::GLES INTERFACE IMPORTED)
  set_target_properties(PkgConfig::GLES PROPERTIES INTERFACE_LINK_OPTIONS "-sMIN_WEBGL_VERSION=2;-sMAX_WEBGL_VERSION=2")
  # Debian compiles the stb implementations into a library; here they are compiled once.
  add_library(pp_stb_impl STATIC ${PP_ROOT}/web/stb_impl.c)
  target_include_directories(pp_stb_impl SYSTEM PRIVATE ${_inc}/stb)
  add_library(PkgConfig::STB INTERFACE IMPORTED)
  set_target_properties(PkgConfig::STB PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${_inc}/stb" INTERFACE_LINK_LIBRARIES pp_stb_impl)
  # The prefix's ImGui carries its SDL2 and GL ES 3 backends.
  add_library(PkgConfig::IMGUI INTERFACE IMPORTED)
  set_target_properties(PkgConfig::IMGUI PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${_inc}/imgui"
    INTERFACE_LINK_LIBRARIES "${PP_WASM_PREFIX}/lib/libimgui.a;SDL2::SDL2-static"
    INTERFACE_COMPILE_DEFINITIONS IMGUI_IMPL_OPENGL_ES3)
  add_library(pp_imgui_backends INTERFACE)
  target_link_libraries(pp_imgui_backends INTERFACE PkgConfig::IMGUI)
  # The browser's side of the platform: storage, page events, vibration.
  file(GLOB PP_ENGINE_SDL_EXTRA_SOURCES CONFIGURE_DEPENDS ${PP_ROOT}/src/engine/platform/web/*.cpp)
endif()

# The app as a page: piggyback.js + piggyback.wasm + piggyback.data (the assets, with the fonts
# cut down to the characters the game draws), loaded by web/index.html. The same piggyback.js
# runs headless under Node (the trace comparison with the native build).
function(pp_web_app)
  if(NOT TARGET piggyback)
    return()
  endif()
  set(_www ${CMAKE_BINARY_DIR}/www)
  set(_assets ${CMAKE_BINARY_DIR}/web_assets)
  file(GLOB_RECURSE _asset_files CONFIGURE_DEPENDS ${PP_ROOT}/assets/*)
  add_custom_command(OUTPUT ${_assets}/.stamp
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${_assets}
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${PP_ROOT}/assets ${_assets}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_assets}/fonts
    COMMAND /usr/bin/python3 ${PP_ROOT}/web/subset_fonts.py --assets ${PP_ROOT}/assets --src ${PP_ROOT}/src
            --out ${_assets}/fonts /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
            /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
    COMMAND ${CMAKE_COMMAND} -E touch ${_assets}/.stamp
    DEPENDS ${_asset_files} ${PP_ROOT}/web/subset_fonts.py
    COMMENT "Assets for the page (fonts cut to the characters in use)" VERBATIM)
  add_custom_target(pp_web_assets DEPENDS ${_assets}/.stamp)
  add_dependencies(piggyback pp_web_assets)
  set_target_properties(piggyback PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${_www}
    LINK_DEPENDS "${_assets}/.stamp;${PP_ROOT}/web/pre.js")
  # The frame loop is the browser's (emscripten_set_main_loop), so main() returns and the
  # runtime stays. IDBFS holds the save; FS is reached from the page for the test and the sync.
  target_link_options(piggyback PRIVATE
    -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=0 -sENVIRONMENT=web,node
    "-sEXPORTED_RUNTIME_METHODS=[FS,ccall,UTF8ToString]" -lidbfs.js
    # SDL2 built from source calls two runtime helpers that only emscripten's own SDL2 port
    # pulls in (without them the canvas stays black). Named in a file: '$' does not survive
    # the generator's quoting.
    "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${PP_ROOT}/web/sdl2_runtime_helpers.txt"
    --pre-js ${PP_ROOT}/web/pre.js
    "--preload-file=${_assets}@/assets" "--exclude-file=${_assets}/.stamp")
  add_custom_command(TARGET piggyback POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${PP_ROOT}/web/index.html ${_www}/index.html
    # Pages the game opens in the browser (the privacy policy) are served beside it.
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${PP_ROOT}/assets/legal ${_www}/assets/legal
    COMMAND ${CMAKE_COMMAND} -DWWW=${_www} -P ${PP_ROOT}/cmake/web/manifest.cmake
    VERBATIM)
endfunction()
cmake_language(DEFER CALL pp_web_app)
