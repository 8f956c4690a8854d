# Fails when a file of filter/ includes a header of a layer above its own,
# or a file of readback/ a header of filter/ that it must not use.
# Run as: cmake -DROOT=<project dir> -DSTAMP=<file> -P check_layering.cmake
#
# A folder may include its own headers and those of the folders listed for
# it; a reader folder (readers/<format>) may include the reader contract
# (readers/*.h) but no other reader. Includes are relative to filter/, and
# readback/ includes its own headers as readback/<name>.h.
set(allowed_io "io")
set(allowed_mesh "io;mesh")
set(allowed_readers "io;mesh;readers")
set(allowed_decompose "io;mesh;decompose")
set(allowed_writers "io;mesh;decompose;writers")
set(allowed_split "io;mesh;decompose;writers;readers;readers/ucd_binary;split")
set(allowed_run "io;mesh;readers;readers/*;decompose;writers;split;run")
set(allowed_readback "io;mesh;writers;readback")

file(GLOB_RECURSE sources RELATIVE "${ROOT}" "${ROOT}/filter/*.h" "${ROOT}/filter/*.cpp"
     "${ROOT}/readback/*.h" "${ROOT}/readback/*.cpp")
set(violations "")
foreach(source ${sources})
  get_filename_component(folder "${source}" DIRECTORY)
  string(REGEX REPLACE "^filter/?" "" folder "${folder}")
  string(REGEX MATCH "^[a-z_0-9]+" layer "${folder}")
  if(NOT DEFINED allowed_${layer})
    continue()
  endif()
  set(allowed ${allowed_${layer}})
  if(layer STREQUAL "readers" AND NOT folder STREQUAL "readers")
    list(APPEND allowed "${folder}")
  endif()
  file(STRINGS "${ROOT}/${source}" includes REGEX "^#include \"")
  foreach(line ${includes})
    string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" header "${line}")
    get_filename_component(header_folder "${header}" DIRECTORY)
    set(ok FALSE)
    foreach(entry ${allowed})
      if(header_folder STREQUAL entry)
        set(ok TRUE)
      elseif(entry STREQUAL "readers/*" AND header_folder MATCHES "^readers/")
        set(ok TRUE)
      endif()
    endforeach()
    if(NOT ok)
      string(APPEND violations "\n  ${source} includes ${header}")
    endif()
  endforeach()
endforeach()
if(violations)
  message(FATAL_ERROR "A layer includes a header above it:${violations}")
endif()
file(WRITE "${STAMP}" "")
