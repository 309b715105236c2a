# te_module(NAME SOURCES ... DEPS ...): one static library per module, includes from the repo root.
function(te_module name)
  cmake_parse_arguments(M "" "" "SOURCES;DEPS" ${ARGN})
  if(M_SOURCES)
    add_library(${name} STATIC ${M_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${M_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${M_DEPS})
  endif()
endfunction()

# te_test(NAME LABEL label SOURCES ... DEPS ...): a GoogleTest binary whose cases CTest lists one by one.
function(te_test name)
  cmake_parse_arguments(T "" "LABEL" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  gtest_discover_tests(${name}
    PROPERTIES LABELS ${T_LABEL}
    DISCOVERY_TIMEOUT 120
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endfunction()

# te_glob_module(NAME DEPS ...): a module library of every .cpp in the calling folder. Several
# people add files to these folders at once, so the list is not kept by hand.
function(te_glob_module name)
  cmake_parse_arguments(M "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  te_module(${name} SOURCES ${srcs} DEPS ${M_DEPS})
endfunction()

# te_glob_test(NAME LABEL label DEPS ...): one test binary of every .cpp in the calling folder.
function(te_glob_test name)
  cmake_parse_arguments(T "" "LABEL" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(srcs)
    te_test(${name} LABEL ${T_LABEL} SOURCES ${srcs} DEPS ${T_DEPS})
  endif()
endfunction()

# Adds every direct subfolder that has a CMakeLists.txt.
function(te_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# te_fuzz_target(NAME SOURCES ... DEPS ... [SEEDS file-or-folder ...] [SEED_GENERATOR target]):
# a libFuzzer target, BUILD/fuzz/bin/fuzz_NAME, and its seed corpus in BUILD/fuzz/seeds/NAME:
# the files given (a folder gives all its files) and whatever SEED_GENERATOR writes when run with
# that folder as its one argument. tools/fuzz/run-fuzzers.sh finds every target there by name.
# Only in a FUZZ build (clang).
function(te_fuzz_target name)
  cmake_parse_arguments(F "" "SEED_GENERATOR" "SOURCES;DEPS;SEEDS" ${ARGN})
  add_executable(fuzz_${name} ${F_SOURCES})
  target_link_libraries(fuzz_${name} PRIVATE ${F_DEPS})
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  set_target_properties(fuzz_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/fuzz/bin)

  set(seeds ${PROJECT_BINARY_DIR}/fuzz/seeds/${name})
  set(files)
  foreach(s ${F_SEEDS})
    if(IS_DIRECTORY ${s})
      file(GLOB found CONFIGURE_DEPENDS ${s}/*)
      list(APPEND files ${found})
    else()
      list(APPEND files ${s})
    endif()
  endforeach()
  set(steps COMMAND ${CMAKE_COMMAND} -E rm -rf ${seeds} COMMAND ${CMAKE_COMMAND} -E make_directory ${seeds})
  if(files)
    list(APPEND steps COMMAND ${CMAKE_COMMAND} -E copy ${files} ${seeds})
  endif()
  if(F_SEED_GENERATOR)
    list(APPEND steps COMMAND $<TARGET_FILE:${F_SEED_GENERATOR}> ${seeds})
  endif()
  add_custom_command(OUTPUT ${seeds}.stamp ${steps} COMMAND ${CMAKE_COMMAND} -E touch ${seeds}.stamp
                     DEPENDS ${files} ${F_SEED_GENERATOR} VERBATIM)
  add_custom_target(fuzz_${name}_seeds DEPENDS ${seeds}.stamp)
  add_dependencies(fuzz_${name} fuzz_${name}_seeds)
  add_dependencies(fuzzers fuzz_${name})
endfunction()
