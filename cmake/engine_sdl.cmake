# Window, OpenGL ES 3 renderer, text, SDL input/audio/haptics and the ImGui debug panel backend.
# Included by the top-level CMakeLists when PP_BUILD_APP_SDL is ON. Only src/engine/render and
# src/engine/platform/sdl include SDL or GL headers.
get_filename_component(PP_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
find_package(SDL2 CONFIG REQUIRED)
pkg_check_modules(GLES REQUIRED IMPORTED_TARGET glesv2)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
pkg_check_modules(IMGUI REQUIRED IMPORTED_TARGET imgui)

file(GLOB ENGINE_SDL_SOURCES CONFIGURE_DEPENDS
  ${PP_ROOT}/src/engine/render/*.cpp
  ${PP_ROOT}/src/engine/platform/sdl/*.cpp)

# The packaged ImGui library carries a desktop-GL backend; the GL ES 3 one is compiled here from
# the package's backend sources (these objects win over the archive's members at link time).
set(PP_IMGUI_BACKENDS /usr/share/doc/libimgui-dev/examples/backends)
add_library(pp_imgui_backends STATIC
  ${PP_IMGUI_BACKENDS}/imgui_impl_sdl.cpp
  ${PP_IMGUI_BACKENDS}/imgui_impl_opengl3.cpp)
target_compile_definitions(pp_imgui_backends PUBLIC IMGUI_IMPL_OPENGL_ES3)
target_include_directories(pp_imgui_backends SYSTEM PUBLIC ${IMGUI_INCLUDEDIR}/backends)
target_link_libraries(pp_imgui_backends PUBLIC SDL2::SDL2 PkgConfig::GLES PkgConfig::IMGUI)
set_target_properties(pp_imgui_backends PROPERTIES POSITION_INDEPENDENT_CODE ON)

add_library(engine_sdl STATIC ${ENGINE_SDL_SOURCES})
target_link_libraries(engine_sdl
  PUBLIC "$<LINK_LIBRARY:WHOLE_ARCHIVE,engine_core>" SDL2::SDL2
  PRIVATE PkgConfig::GLES PkgConfig::STB PkgConfig::IMGUI pp_imgui_backends)
target_compile_options(engine_sdl PRIVATE ${PP_WARNINGS})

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

enable_testing()
add_subdirectory(${PP_ROOT}/tests/render ${CMAKE_BINARY_DIR}/tests/render)
