# libFuzzer targets for the file readers (clang only).

# The library and the headless machine carry libFuzzer's coverage
# instrumentation (and the sanitizers of this build), so a target is only its
# own driver linked with them.
# Every tests/fuzz/fuzz_NAME.cpp is the target fuzz_NAME.
file(GLOB KESTRIM_FUZZ_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/fuzz/fuzz_*.cpp)
set(KESTRIM_FUZZ_TARGETS)
foreach(source ${KESTRIM_FUZZ_SOURCES})
  get_filename_component(name ${source} NAME_WE)
  list(APPEND KESTRIM_FUZZ_TARGETS ${name})
endforeach()
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  foreach(library ${KESTRIM_LAYER_LIBRARIES} kestrim_headless)
    target_compile_options(${library} PRIVATE -fsanitize=fuzzer-no-link)
  endforeach()
  foreach(name ${KESTRIM_FUZZ_TARGETS})
    add_executable(${name} ${PROJECT_SOURCE_DIR}/tests/fuzz/${name}.cpp)
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer-no-link -fno-omit-frame-pointer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name} PRIVATE kestrim_shell kestrim_headless kestrim_warnings)
  endforeach()
else()
  message(STATUS "the fuzz targets need clang; not built")
endif()

# ---- CTest: every target fuzzes for a bounded time and replays what it kept ----
# fuzz.<target> runs the target for KESTRIM_FUZZ_SECONDS on a fresh copy of
# tests/fuzz/corpus/<target>; fuzz.<target>.replay runs every seed and every
# input under tests/fuzz/regressions/<target> (the inputs that once crashed it)
# through it once.
set(KESTRIM_FUZZ_SECONDS 20 CACHE STRING "Seconds each fuzz target runs under CTest")
enable_testing()
set(KESTRIM_FUZZ_DIR ${PROJECT_SOURCE_DIR}/tests/fuzz)
foreach(target ${KESTRIM_FUZZ_TARGETS})
  if(NOT TARGET ${target})
    continue()
  endif()
  set(max_len)
  if(target MATCHES "^fuzz_(chip_map|learned_files)$")
    set(max_len -max_len=40000)  # room for a whole picture or memory file and more
  endif()
  add_test(NAME fuzz.${target}
    COMMAND ${CMAKE_COMMAND} -DMODE=fuzz -DTARGET=$<TARGET_FILE:${target}>
      -DSEEDS=${KESTRIM_FUZZ_DIR}/corpus/${target}
      -DWORK=${CMAKE_BINARY_DIR}/fuzz-runs/${target}
      -DSECONDS=${KESTRIM_FUZZ_SECONDS} "-DARGS=${max_len}"
      -P ${KESTRIM_FUZZ_DIR}/run_fuzz.cmake)
  math(EXPR fuzz_timeout "${KESTRIM_FUZZ_SECONDS} + 120")
  set_tests_properties(fuzz.${target} PROPERTIES LABELS fuzz TIMEOUT ${fuzz_timeout})
  add_test(NAME fuzz.${target}.replay
    COMMAND ${CMAKE_COMMAND} -DMODE=replay -DTARGET=$<TARGET_FILE:${target}>
      -DSEEDS=${KESTRIM_FUZZ_DIR}/corpus/${target}
      -DKEPT=${KESTRIM_FUZZ_DIR}/regressions/${target}
      -P ${KESTRIM_FUZZ_DIR}/run_fuzz.cmake)
  set_tests_properties(fuzz.${target}.replay PROPERTIES LABELS fuzz TIMEOUT 120)
endforeach()

# Every object linked into a fuzz target carries the coverage, read from what
# ninja links into each: a library the list above missed would be fuzzed
# blind, its branches never steering the inputs.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND CMAKE_GENERATOR STREQUAL "Ninja")
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(fuzz_programs)
  foreach(target ${KESTRIM_FUZZ_TARGETS})
    list(APPEND fuzz_programs --program $<TARGET_FILE_NAME:${target}>)
  endforeach()
  add_test(NAME fuzz.coverage
    COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/tools/check_hardening.py
            ${CMAKE_BINARY_DIR}/compile_commands.json --flag=-fsanitize=fuzzer-no-link
            --ninja ${CMAKE_BINARY_DIR} ${fuzz_programs})
  set_tests_properties(fuzz.coverage PROPERTIES LABELS fuzz TIMEOUT 120)
endif()
# ---- end of the CTest block ------------------------------------------------------
