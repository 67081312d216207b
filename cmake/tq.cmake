# Helpers shared by every folder's CMakeLists.

set(TQ_WARNINGS -Wall -Wextra)
# GCC 12's optimiser reports impossible overlaps inside std::string's own copies (a known
# false positive of that release); they are not in our code.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND TQ_WARNINGS -Wno-restrict)
endif()

# tq_library(<name> DEPS <libs...> [EXTRA <sources...>])
# One static library per source folder; its sources are every .cpp below the folder.
function(tq_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;EXTRA" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs AND NOT ARG_EXTRA)
    set(srcs ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name} STATIC ${srcs} ${ARG_EXTRA})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${TQ_WARNINGS})
  if(ARG_DEPS)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  endif()
endfunction()

# tq_tests(<folder> LIBS <libs...>)
# One test program per folder of tests/, every test labelled with the folder's name,
# so that `ctest -L <folder>` runs one layer.
function(tq_tests folder)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(exe test_${folder})
  add_executable(${exe} ${srcs})
  target_compile_options(${exe} PRIVATE ${TQ_WARNINGS})
  target_link_libraries(${exe} PRIVATE ${ARG_LIBS} tq_test_main GTest::gtest GTest::gmock)
  gtest_discover_tests(${exe}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${folder} TIMEOUT 300)
endfunction()
