# The libraries of the native builds, from Debian's -dev packages. cmake/web.cmake defines the
# same targets for the browser build.
find_package(PkgConfig REQUIRED)
find_package(nlohmann_json CONFIG REQUIRED)
find_package(glm CONFIG REQUIRED)
find_package(fmt CONFIG REQUIRED)
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)

if(PP_BUILD_APP_SDL)
  find_package(SDL2 CONFIG REQUIRED)
  pkg_check_modules(GLES REQUIRED IMPORTED_TARGET glesv2)
  pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
  pkg_check_modules(IMGUI REQUIRED IMPORTED_TARGET imgui)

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
endif()
