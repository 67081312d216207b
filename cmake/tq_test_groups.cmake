# Included by ctest for each test program (see tq_tests): one ctest test per test suite,
# each run in a process of its own, and one per test case for the suites named isolated.
# A process per case cost most of the suite's time in sanitizer and library start-up.
#
# Set by the includer: TQ_GROUP_EXE, TQ_GROUP_LABEL, TQ_GROUP_DIR, TQ_GROUP_ISOLATED and
# TQ_GROUP_LOCK (a resource the program's tests never share at one time).

cmake_policy(PUSH)
cmake_policy(SET CMP0057 NEW)

set(list_file "${TQ_GROUP_EXE}.tests")
if(NOT EXISTS "${list_file}" OR "${TQ_GROUP_EXE}" IS_NEWER_THAN "${list_file}")
  execute_process(COMMAND "${TQ_GROUP_EXE}" --gtest_list_tests
    WORKING_DIRECTORY "${TQ_GROUP_DIR}"
    OUTPUT_VARIABLE listing RESULT_VARIABLE rc TIMEOUT 120)
  if(NOT rc EQUAL 0)
    # A program that cannot list its tests fails as a test of its own, where it is seen.
    add_test("${TQ_GROUP_LABEL}.listing" "${TQ_GROUP_EXE}" --gtest_list_tests)
    set_tests_properties("${TQ_GROUP_LABEL}.listing" PROPERTIES LABELS "${TQ_GROUP_LABEL}")
    cmake_policy(POP)
    return()
  endif()
  # Parameter and type comments may hold any character; names never do.
  string(REGEX REPLACE "[ ]+#[^\n]*" "" listing "${listing}")
  file(WRITE "${list_file}" "${listing}")
endif()

file(STRINGS "${list_file}" lines)
set(suites)
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ ].*)\\.$")
    set(suite "${CMAKE_MATCH_1}")
    list(APPEND suites "${suite}")
    set(cases_${suite})
  elseif(line MATCHES "^  (.+)$")
    set(case "${CMAKE_MATCH_1}")
    if(NOT case MATCHES "^DISABLED_")
      list(APPEND cases_${suite} "${case}")
    endif()
  endif()
endforeach()

function(tq_group_test name filter count)
  add_test("${name}" "${TQ_GROUP_EXE}" "--gtest_filter=${filter}")
  # A suite may run as long as its cases did one by one; a hung case still ends it.
  math(EXPR timeout "300 + 120 * (${count} - 1)")
  if(timeout GREATER 3600)
    set(timeout 3600)
  endif()
  # The largest groups start first, so that none is left running alone at the end.
  set_tests_properties("${name}" PROPERTIES LABELS "${TQ_GROUP_LABEL}" TIMEOUT ${timeout}
    WORKING_DIRECTORY "${TQ_GROUP_DIR}" COST ${count})
  if(TQ_GROUP_LOCK)
    set_tests_properties("${name}" PROPERTIES RESOURCE_LOCK "${TQ_GROUP_LOCK}")
  endif()
endfunction()

foreach(suite IN LISTS suites)
  list(LENGTH cases_${suite} count)
  if(count EQUAL 0)
    continue()
  endif()
  if(suite IN_LIST TQ_GROUP_ISOLATED)
    foreach(case IN LISTS cases_${suite})
      tq_group_test("${suite}.${case}" "${suite}.${case}" 1)
    endforeach()
  else()
    tq_group_test("${suite}" "${suite}.*" ${count})
  endif()
endforeach()

cmake_policy(POP)
