# Run by ctest for one benchmark program (cmake -DEXE=<program> -DLIBRARY=ON|OFF -P ...):
# the program once at its smallest size, to prove that it runs, never to measure it. The
# test's environment sets TQ_BENCH_ONCE, which the programs read for their repetitions and,
# where they choose their sizes themselves, for their sizes.
#
# A program of the benchmark library runs, of each benchmark, the first case it registers (its
# smallest size: the sizes are registered smallest first) for one iteration; without a
# PostgreSQL server from tools/test-services.sh its PostgreSQL cases are left out, as the
# PostgreSQL tests are. A non-zero exit (a sanitizer's report among them) or a case that ends
# in an error fails the test.

cmake_policy(PUSH)
cmake_policy(SET CMP0057 NEW)

function(run_checked)
  execute_process(COMMAND "${EXE}" ${ARGN} OUTPUT_VARIABLE out ERROR_VARIABLE out
    ECHO_OUTPUT_VARIABLE ECHO_ERROR_VARIABLE RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "bench: ${EXE} ended with ${rc}")
  endif()
  # A case that fails reports it and the program still ends with 0.
  if(out MATCHES "ERROR OCCURRED|Failed to match any benchmarks")
    message(FATAL_ERROR "bench: a case of ${EXE} failed")
  endif()
endfunction()

if(NOT LIBRARY)
  run_checked()
  cmake_policy(POP)
  return()
endif()

execute_process(COMMAND "${EXE}" --benchmark_list_tests OUTPUT_VARIABLE listing RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "bench: ${EXE} cannot list its benchmarks")
endif()
string(REGEX REPLACE "\n$" "" listing "${listing}")
string(REPLACE "\n" ";" names "${listing}")

set(families)
set(chosen)
set(left_out 0)
foreach(name IN LISTS names)
  # A benchmark's cases differ only in their numeric arguments.
  string(REPLACE "/" ";" parts "${name}")
  set(family)
  foreach(part IN LISTS parts)
    if(NOT part MATCHES "^-?[0-9]+$")
      string(APPEND family "/${part}")
    endif()
  endforeach()
  if(family IN_LIST families)
    continue()
  endif()
  list(APPEND families "${family}")
  if("PostgreSQL" IN_LIST parts AND "$ENV{TQ_PG_HOST}" STREQUAL "")
    math(EXPR left_out "${left_out} + 1")
    continue()
  endif()
  string(REGEX REPLACE "([][.*+?^$(){}|\\\\])" "\\\\\\1" escaped "${name}")
  list(APPEND chosen "${escaped}")
endforeach()
if(left_out GREATER 0)
  message(STATUS "bench: ${left_out} PostgreSQL benchmark(s) left out: no PostgreSQL server (tools/test-services.sh)")
endif()
if(NOT chosen)
  message(STATUS "bench: nothing to run")
  cmake_policy(POP)
  return()
endif()
list(JOIN chosen "|" filter)
# A minimum time of 0 stops each case after its first iteration.
run_checked("--benchmark_filter=^(${filter})$" --benchmark_min_time=0)

cmake_policy(POP)
