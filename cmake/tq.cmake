# Helpers shared by every folder's CMakeLists.

# Warnings are errors for our own code only: TQ_WARNINGS goes on our targets, and the
# distribution's headers (Cairo, GoogleTest, unixODBC) arrive as system includes.
set(TQ_WARNINGS -Wall -Wextra -Wshadow -Werror)
# GCC 12's optimiser reports impossible overlaps inside std::string's own copies (a known
# false positive of that release); they are not in our code.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND TQ_WARNINGS -Wno-restrict)
  # Optimised, it also reports out-of-bounds accesses, overflows and overreads inside the
  # std::string code it inlines into the tests (the same release's false positives), so the
  # tests would not build with optimisation at all. Only the tests, and only then, go
  # without the three.
  set(TQ_TEST_WARNINGS
      "$<$<NOT:$<CONFIG:Debug>>:-Wno-array-bounds;-Wno-stringop-overflow;-Wno-stringop-overread>")
endif()

# The layers' folders, lowest first, and each folder's rank (TQ_LAYER_RANK_<folder>), from
# TQ_LAYERS, which the top-level CMakeLists declares.
include(${CMAKE_CURRENT_LIST_DIR}/layers.cmake)
tq_rank_layers(TQ_LAYER ${TQ_LAYERS})
# The platform's layers by their names (kernel gdi ...), for the programs that export them all.
set(TQ_PLATFORM_LAYERS)
foreach(folder ${TQ_LAYER_FOLDERS})
  if(folder MATCHES "^platform/(.+)")
    list(APPEND TQ_PLATFORM_LAYERS ${CMAKE_MATCH_1})
  endif()
endforeach()

# tq_own_files(<var> <dir> <extensions...>)
# The files below <dir> with those extensions, less those of a layer folder inside it: such
# a folder is a library of its own.
function(tq_own_files out dir)
  set(patterns)
  foreach(ext ${ARGN})
    list(APPEND patterns ${dir}/*.${ext})
  endforeach()
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${patterns})
  foreach(folder ${TQ_LAYER_FOLDERS})
    set(inner ${PROJECT_SOURCE_DIR}/${folder}/)
    string(FIND "${inner}" "${dir}/" at)
    if(at EQUAL 0 AND NOT inner STREQUAL "${dir}/")
      set(kept)
      foreach(file ${files})
        string(FIND "${file}" "${inner}" at)
        if(NOT at EQUAL 0)
          list(APPEND kept ${file})
        endif()
      endforeach()
      set(files ${kept})
    endif()
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# tq_library(<name> [DIR <subfolder>] DEPS <libs...> [EXTRA <sources...>])
# One static library per source folder; its sources are every .cpp below the folder
# (below DIR when the folder holds several libraries). A folder among the layers is checked
# as one (tq_layer).
function(tq_library name)
  cmake_parse_arguments(ARG "" "DIR" "DEPS;EXTRA" ${ARGN})
  set(dir ${CMAKE_CURRENT_SOURCE_DIR})
  if(ARG_DIR)
    set(dir ${dir}/${ARG_DIR})
  endif()
  tq_own_files(srcs ${dir} cpp)
  if(NOT srcs AND NOT ARG_EXTRA)
    set(srcs ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name} STATIC ${srcs} ${ARG_EXTRA})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${TQ_WARNINGS})
  if(ARG_DEPS)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  endif()
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${dir})
  if(DEFINED TQ_LAYER_RANK_${folder})
    tq_layer(${name} ${folder})
  endif()
  tq_static_init_check(${name})
endfunction()

# tq_static_init_check(<target>)
# Fails the target's build when one of its files constructs or destroys a file-scope object
# (see tools/check_static_init.cmake).
function(tq_static_init_check target)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DFILE=$<TARGET_FILE:${target}>
            -P ${PROJECT_SOURCE_DIR}/tools/check_static_init.cmake
    VERBATIM)
endfunction()

# tq_layer(<target> <folder> [NO_LINK_CHECK])
# <target> is the library of the layer folder <folder>. Before it compiles, its files are
# scanned: one that includes a header of a folder of its own layer or above fails the build.
# Its link check (tq_layer_link_check) proves that it calls nothing of what it does not link,
# and tq_check_layer_links that it links nothing of its own layer or above.
function(tq_layer target folder)
  cmake_parse_arguments(ARG "NO_LINK_CHECK" "" "" ${ARGN})
  if(NOT DEFINED TQ_LAYER_RANK_${folder})
    message(FATAL_ERROR "${folder} is not among the layers (TQ_LAYERS)")
  endif()
  set_target_properties(${target} PROPERTIES TQ_LAYER_FOLDER ${folder})
  set_property(GLOBAL APPEND PROPERTY TQ_LAYER_TARGETS ${target})

  tq_own_files(files ${PROJECT_SOURCE_DIR}/${folder} h cpp)
  string(REPLACE ";" "|" layers "${TQ_LAYERS}")
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}.layer_checked)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DROOT=${PROJECT_SOURCE_DIR} -DFOLDER=${folder} "-DLAYERS=${layers}"
            -DSTAMP=${stamp} -P ${PROJECT_SOURCE_DIR}/tools/check_layers.cmake
    DEPENDS ${files} ${PROJECT_SOURCE_DIR}/tools/check_layers.cmake
            ${PROJECT_SOURCE_DIR}/cmake/layers.cmake
    COMMENT "Checking that ${folder} includes no header of its own layer or above"
    VERBATIM)
  add_custom_target(${target}_include_check DEPENDS ${stamp})
  add_dependencies(${target} ${target}_include_check)
  if(NOT ARG_NO_LINK_CHECK)
    tq_layer_link_check(${target})
  endif()
endfunction()

# tq_check_layer_links()
# Once every folder is configured: a layer library that links one of its own layer or above
# stops the configuration, whoever added the link.
function(tq_check_layer_links)
  get_property(targets GLOBAL PROPERTY TQ_LAYER_TARGETS)
  set(failures "")
  foreach(target ${targets})
    get_target_property(folder ${target} TQ_LAYER_FOLDER)
    get_target_property(links ${target} LINK_LIBRARIES)
    foreach(link ${links})
      if(NOT TARGET ${link})
        continue()
      endif()
      get_target_property(linked ${link} TQ_LAYER_FOLDER)
      if(linked AND NOT TQ_LAYER_RANK_${linked} LESS TQ_LAYER_RANK_${folder})
        string(APPEND failures "  ${target} (${folder}) links ${link} (${linked})\n")
      endif()
    endforeach()
  endforeach()
  if(failures)
    tq_layer_order(order ${TQ_LAYERS})
    message(FATAL_ERROR "layer libraries link their own layer or above (${order}):\n${failures}")
  endif()
endfunction()

# tq_tests(<folder> LIBS <libs...> [ISOLATED <suite>...])
# One test program per folder of tests/, every test labelled with the folder's name,
# so that `ctest -L <folder>` runs one layer. Each test suite runs in a process of its
# own; the cases of an ISOLATED suite each get one.
function(tq_tests folder)
  cmake_parse_arguments(ARG "" "" "LIBS;ISOLATED" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(exe test_${folder})
  add_executable(${exe} ${srcs})
  target_compile_options(${exe} PRIVATE ${TQ_WARNINGS} ${TQ_TEST_WARNINGS})
  target_link_libraries(${exe} PRIVATE ${ARG_LIBS} tq_test_main GTest::gtest GTest::gmock)
  # Nearly every test file parses the test framework and the same few standard headers;
  # parsed once per program, they cost a third less of the test build.
  target_precompile_headers(${exe} PRIVATE <gtest/gtest.h> <string> <vector> <cstring> <algorithm>
                            <functional> <filesystem>)
  # Most of a sanitized test process's start is spent relocating a position-independent
  # executable; linked at a fixed address it starts in about half the time.
  target_link_options(${exe} PRIVATE -no-pie)
  tq_test_groups(${exe} ${folder} ISOLATED ${ARG_ISOLATED})
endfunction()

# tq_test_groups(<executable> <label> [ISOLATED <suite>...] [LOCK <resource>])
# Registers a GoogleTest program with ctest, one test per suite (see tq_test_groups.cmake),
# listed when ctest starts, as the program's suites stand after the build.
function(tq_test_groups exe label)
  cmake_parse_arguments(ARG "" "LOCK" "ISOLATED" ${ARGN})
  set(groups ${CMAKE_CURRENT_BINARY_DIR}/${exe}_groups.cmake)
  file(GENERATE OUTPUT ${groups} CONTENT "set(TQ_GROUP_EXE \"$<TARGET_FILE:${exe}>\")
set(TQ_GROUP_LABEL \"${label}\")
set(TQ_GROUP_DIR \"${CMAKE_CURRENT_BINARY_DIR}\")
set(TQ_GROUP_ISOLATED \"${ARG_ISOLATED}\")
set(TQ_GROUP_LOCK \"${ARG_LOCK}\")
include(\"${PROJECT_SOURCE_DIR}/cmake/tq_test_groups.cmake\")
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${groups})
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
