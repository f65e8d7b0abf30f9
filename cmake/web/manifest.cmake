# After the browser build links: gzip copies of the downloads (the local server sends them to
# browsers that accept gzip) and manifest.json with each download's size, which the page's
# progress bar needs because a compressed transfer does not tell the unpacked length.
# cmake -DWWW=<folder> -P manifest.cmake
set(_entries "")
foreach(_name piggyback.wasm piggyback.data piggyback.js)
  set(_file ${WWW}/${_name})
  if(NOT EXISTS ${_file})
    message(FATAL_ERROR "manifest: ${_file} is missing")
  endif()
  file(SIZE ${_file} _raw)
  execute_process(COMMAND gzip -9 -n -k -f ${_file} RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "manifest: gzip ${_file} failed")
  endif()
  file(SIZE ${_file}.gz _gz)
  list(APPEND _entries "\"${_name}\": {\"bytes\": ${_raw}, \"gzip\": ${_gz}}")
endforeach()
list(JOIN _entries ",\n  " _body)
file(WRITE ${WWW}/manifest.json "{\n  ${_body}\n}\n")
