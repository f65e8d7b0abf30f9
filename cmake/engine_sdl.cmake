# Window, OpenGL ES 3 renderer, text, SDL input/audio/haptics and the ImGui debug panel backend.
# Included by the top-level CMakeLists when PP_BUILD_APP_SDL is ON. Only src/engine/render and
# src/engine/platform/sdl include SDL or GL headers. The libraries it links are found by
# cmake/native_libs.cmake or cmake/web.cmake.
get_filename_component(PP_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)

file(GLOB ENGINE_SDL_SOURCES CONFIGURE_DEPENDS
  ${PP_ROOT}/src/engine/render/*.cpp
  ${PP_ROOT}/src/engine/platform/sdl/*.cpp)
list(APPEND ENGINE_SDL_SOURCES ${PP_ENGINE_SDL_EXTRA_SOURCES})

add_library(engine_sdl STATIC ${ENGINE_SDL_SOURCES})
pp_engine_internals(engine_sdl)
target_link_libraries(engine_sdl
  PUBLIC engine_core SDL2::SDL2
  PRIVATE PkgConfig::GLES PkgConfig::STB PkgConfig::IMGUI pp_imgui_backends)
pp_warnings(engine_sdl)
pp_precompile(engine_sdl)

# Sound is synthesised in code and mixed on SDL's own audio device, so SDL_mixer is not used.

# The fonts the renderer reads, next to the binaries (the app's copy_assets does the same).
add_custom_target(engine_sdl_fonts ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/assets/fonts
  COMMAND ${CMAKE_COMMAND} -E copy_if_different /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
          /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf ${CMAKE_BINARY_DIR}/assets/fonts/
  VERBATIM)
add_dependencies(engine_sdl engine_sdl_fonts)
# The app's asset copy writes the same files: run the two one after the other, never at once.
function(pp_order_font_copies)
  if(TARGET copy_assets)
    add_dependencies(engine_sdl_fonts copy_assets)
  endif()
endfunction()
cmake_language(DEFER CALL pp_order_font_copies)

if(PP_BUILD_TESTS)
  enable_testing()
  add_subdirectory(${PP_ROOT}/tests/render ${CMAKE_BINARY_DIR}/tests/render)
endif()
