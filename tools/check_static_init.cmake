# cmake -DNM=<nm> -DFILE=<library or program> -P check_static_init.cmake
# No object of ours runs code before main or after exit: state is built on first use, so
# start-up order between files never matters and a test can start any module over. GCC
# gives every file that constructs or destroys a file-scope object a static-initialisation
# function (_GLOBAL__sub_I_<file>); this check names each file that has one and fails.

execute_process(COMMAND ${NM} -A ${FILE} OUTPUT_VARIABLE symbols RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NM} could not read ${FILE}: ${errors}")
endif()
string(REGEX MATCHALL "[^\n]* [tT] _GLOBAL__sub_I_[^\n]*" found "${symbols}")
if(found)
  get_filename_component(shown ${FILE} NAME)
  set(files "")
  foreach(line ${found})
    # "archive:object: address t _GLOBAL__sub_I_source" for a library, "program: ..." else.
    string(REGEX REPLACE ".*_GLOBAL__sub_I_(.*)$" "\\1" source "${line}")
    string(REGEX MATCH "^[^ ]*:([^: ]+\\.o):" object "${line}")
    if(object)
      set(source "${CMAKE_MATCH_1}")
    endif()
    string(APPEND files "  ${source}\n")
  endforeach()
  message(FATAL_ERROR "${shown}: these files construct or destroy an object before main or after "
                      "exit; keep the state in a function-local static instead:\n${files}")
endif()
