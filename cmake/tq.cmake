# Helpers shared by every folder's CMakeLists.

# Warnings are errors for our own code only: TQ_WARNINGS goes on our targets, and the
# distribution's headers (Cairo, GoogleTest, unixODBC) arrive as system includes.
set(TQ_WARNINGS -Wall -Wextra -Wshadow -Werror)
# GCC 12's optimiser reports impossible overlaps inside std::string's own copies (a known
# false positive of that release); they are not in our code.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND TQ_WARNINGS -Wno-restrict)
endif()

# tq_library(<name> [DIR <subfolder>] DEPS <libs...> [EXTRA <sources...>] [EXCLUDE <subfolders...>])
# One static library per source folder; its sources are every .cpp below the folder
# (below DIR when the folder holds several libraries), except below the EXCLUDE
# subfolders, which are libraries of their own.
function(tq_library name)
  cmake_parse_arguments(ARG "" "DIR" "DEPS;EXTRA;EXCLUDE" ${ARGN})
  set(dir ${CMAKE_CURRENT_SOURCE_DIR})
  if(ARG_DIR)
    set(dir ${dir}/${ARG_DIR})
  endif()
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  foreach(sub ${ARG_EXCLUDE})
    list(FILTER srcs EXCLUDE REGEX "^${dir}/${sub}/")
  endforeach()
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
  # Nearly every test file parses the test framework and the same few standard headers;
  # parsed once per program, they cost a third less of the test build.
  target_precompile_headers(${exe} PRIVATE <gtest/gtest.h> <string> <vector> <cstring> <algorithm>
                            <functional> <filesystem>)
  # Most of a sanitized test process's start is spent relocating a position-independent
  # executable; linked at a fixed address it starts in about half the time.
  target_link_options(${exe} PRIVATE -no-pie)
  gtest_discover_tests(${exe}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${folder} TIMEOUT 300)
endfunction()

# tq_loads_listview(<executable>)
# An executable that loads the list-view library (TQDTBL32.DLL) at run time. The library
# has no platform layer of its own: it uses the program's one window manager and resource
# set, so the executable exports the whole platform layer to it, and gets the library
# copied beside it, where LoadLibrary looks first.
function(tq_loads_listview target)
  if(TARGET ${target}_listview_library)
    return()
  endif()
  set_target_properties(${target} PROPERTIES ENABLE_EXPORTS ON)
  set(archives)
  foreach(layer ${TQ_PLATFORM_LAYERS})
    list(APPEND archives "$<TARGET_FILE:tq_platform_${layer}>")
  endforeach()
  target_link_options(${target} PRIVATE "LINKER:--whole-archive" ${archives} "LINKER:--no-whole-archive")
  set(copy ${target}_listview_library)
  add_custom_target(${copy}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:tqdtbl32> $<TARGET_FILE_DIR:${target}>/
    DEPENDS tqdtbl32
    VERBATIM)
  add_dependencies(${target} ${copy} tq_platform)
endfunction()

# The platform layer's libraries, lowest first; each links only the ones before it.
set(TQ_PLATFORM_LAYERS kernel gdi user commdlg)

# tq_layer_link_check(<library>)
# Links every object of <library> into a shared object against only what the library
# itself links (the layers below it), with no undefined symbol allowed: a call that
# reaches up a layer fails the build.
function(tq_layer_link_check library)
  set(check ${library}_link_check)
  add_library(${check} SHARED ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  target_link_options(${check} PRIVATE "LINKER:--no-undefined"
    "LINKER:--whole-archive" "$<TARGET_FILE:${library}>" "LINKER:--no-whole-archive")
  add_dependencies(${check} ${library})
  target_link_libraries(${check} PRIVATE ${library})
endfunction()
