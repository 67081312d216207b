# cmake -DROOT=<source dir> -DFOLDER=<layer folder> -DLAYERS=<layers, split by |>
#       [-DSTAMP=<file>] -P check_layers.cmake
# The layers are libraries that each link only the ones below them (LAYERS, lowest first;
# folders named in one layer, split by spaces, are siblings). A file of FOLDER that includes
# a header of a folder of its own layer or above (or the platform's all-in-one windows.h,
# from within the platform) would make the library reach up or sideways; this check names
# every such include and fails, so the build stops before the link does.

include(${CMAKE_CURRENT_LIST_DIR}/../cmake/layers.cmake)
string(REPLACE "|" ";" layers "${LAYERS}")
tq_rank_layers(LAYER ${layers})
if(NOT DEFINED LAYER_RANK_${FOLDER})
  message(FATAL_ERROR "${FOLDER} is not among the layers: ${LAYERS}")
endif()

# The layer folder a path belongs to: the longest one it lies in, or none.
function(owning_folder path out)
  set(best "")
  foreach(folder ${LAYER_FOLDERS})
    string(FIND "${path}" "${folder}/" at)
    string(LENGTH "${folder}" length)
    string(LENGTH "${best}" best_length)
    if(at EQUAL 0 AND length GREATER best_length)
      set(best ${folder})
    endif()
  endforeach()
  set(${out} "${best}" PARENT_SCOPE)
endfunction()

set(failures "")
file(GLOB_RECURSE files ${ROOT}/${FOLDER}/*.h ${ROOT}/${FOLDER}/*.cpp)
foreach(file ${files})
  file(RELATIVE_PATH shown ${ROOT} ${file})
  owning_folder("${shown}" owner)
  if(NOT owner STREQUAL FOLDER)
    continue()  # a layer of its own inside this folder, checked as such
  endif()
  file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][a-z_]+/")
  foreach(line ${includes})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]*)[\">].*" "\\1" header "${line}")
    set(reach FALSE)
    if(header STREQUAL "platform/windows.h")
      if(FOLDER MATCHES "^platform/")
        set(reach TRUE)
      endif()
    else()
      owning_folder("${header}" target)
      if(target AND NOT target STREQUAL FOLDER AND NOT LAYER_RANK_${target} LESS LAYER_RANK_${FOLDER})
        set(reach TRUE)
      endif()
    endif()
    if(reach)
      string(APPEND failures "  ${shown} (${FOLDER}) includes ${header}\n")
    endif()
  endforeach()
endforeach()

if(failures)
  tq_layer_order(order ${layers})
  message(FATAL_ERROR "${FOLDER} reaches its own layer or above (${order}):\n${failures}")
endif()
if(STAMP)
  file(TOUCH ${STAMP})
endif()
