# The layers' ranks, shared by the configuration (tq.cmake) and the include scan
# (tools/check_layers.cmake). A layer is one folder, or several split by spaces.

# tq_rank_layers(<prefix> <layers...>)
# Sets <prefix>_FOLDERS (every layer folder, lowest first) and <prefix>_RANK_<folder> (the
# index of the folder's layer) in the caller's scope.
macro(tq_rank_layers prefix)
  set(${prefix}_FOLDERS)
  set(_tq_rank 0)
  foreach(_tq_layer ${ARGN})
    string(REPLACE " " ";" _tq_names "${_tq_layer}")
    foreach(_tq_name ${_tq_names})
      list(APPEND ${prefix}_FOLDERS ${_tq_name})
      set(${prefix}_RANK_${_tq_name} ${_tq_rank})
    endforeach()
    math(EXPR _tq_rank "${_tq_rank} + 1")
  endforeach()
endmacro()

# tq_layer_order(<var> <layers...>): the layers as a message shows them, "a < b, c < d".
function(tq_layer_order out)
  string(REPLACE " " ", " order "${ARGN}")
  string(REPLACE ";" " < " order "${order}")
  set(${out} "${order}" PARENT_SCOPE)
endfunction()
