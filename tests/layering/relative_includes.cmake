# cmake -DROOT=<source folder> -P relative_includes.cmake
# Fails, naming each file and line, when code under src/ includes a header by a path that climbs
# out of its folder ("../"): such a path gets around the include roots (cmake/include_roots.cmake).
file(GLOB_RECURSE _files ${ROOT}/src/*.h ${ROOT}/src/*.cpp)
set(_found "")
foreach(_f ${_files})
  file(STRINGS ${_f} _lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]*\\.\\./")
  foreach(_l ${_lines})
    file(RELATIVE_PATH _rel ${ROOT} ${_f})
    string(STRIP "${_l}" _l)
    list(APPEND _found "${_rel}: ${_l}")
  endforeach()
endforeach()
if(_found)
  list(JOIN _found "\n" _text)
  message(FATAL_ERROR "includes that climb out of their folder (name the header from its include root):\n${_text}")
endif()
message("no include climbs out of its folder")
