# cmake -DROOT=<source dir> -DSTAMP=<file> -P check_layers.cmake
# The platform layer is built as libraries that each link only the ones below them:
# kernel, then gdi, then user, then commdlg. A file that includes a header of a higher
# layer (or the all-in-one windows.h) would make a lower library reach up; this check
# names every such include and fails, so the build stops before the link does.

set(layers kernel gdi user commdlg)
set(failures "")

list(LENGTH layers count)
math(EXPR last "${count} - 1")
foreach(rank RANGE ${last})
  list(GET layers ${rank} layer)
  file(GLOB_RECURSE files ${ROOT}/platform/${layer}/*.h ${ROOT}/platform/${layer}/*.cpp)
  foreach(file ${files})
    file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]platform/")
    foreach(line ${includes})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]*)[\">].*" "\\1" header "${line}")
      set(upward FALSE)
      if(header STREQUAL "platform/windows.h")
        set(upward TRUE)
      elseif(header MATCHES "^platform/([a-z_]+)/")
        list(FIND layers ${CMAKE_MATCH_1} target_rank)
        if(target_rank GREATER rank)
          set(upward TRUE)
        endif()
      endif()
      if(upward)
        file(RELATIVE_PATH shown ${ROOT} ${file})
        string(APPEND failures "  ${shown} (${layer}) includes ${header}\n")
      endif()
    endforeach()
  endforeach()
endforeach()

if(failures)
  message(FATAL_ERROR "platform layers reach up (kernel < gdi < user < commdlg):\n${failures}")
endif()
if(STAMP)
  file(TOUCH ${STAMP})
endif()
