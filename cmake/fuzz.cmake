# libFuzzer targets for the file readers (clang only).

# Each reader's source is compiled into its target itself so that libFuzzer's
# coverage and the sanitizers see it; the rest of the program comes from the
# library.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  function(kestrim_fuzz_target name)
    add_executable(${name} ${PROJECT_SOURCE_DIR}/tests/fuzz/${name}.cpp ${ARGN})
    target_compile_options(${name} PRIVATE ${KESTRIM_WARNINGS}
      -fsanitize=fuzzer,address,undefined -fno-omit-frame-pointer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_libraries(${name} PRIVATE kestrim_headless)
  endfunction()
  # The dictionary's index and record readers.
  kestrim_fuzz_target(fuzz_dictionary ${PROJECT_SOURCE_DIR}/src/dict/dictionary.cpp)
  # The help.hlp index and topic reader.
  kestrim_fuzz_target(fuzz_help_file ${PROJECT_SOURCE_DIR}/src/help/help_file.cpp)
  kestrim_fuzz_target(fuzz_learned_files ${PROJECT_SOURCE_DIR}/src/engine/learned_files.cpp)
  kestrim_fuzz_target(fuzz_chip_map ${PROJECT_SOURCE_DIR}/src/ui/main_screen.cpp
    ${PROJECT_SOURCE_DIR}/src/platform/image_block.cpp)
  # The strip files under the help dialog, changed while it is open.
  kestrim_fuzz_target(fuzz_screen_stash ${PROJECT_SOURCE_DIR}/src/help/screen_stash.cpp
    ${PROJECT_SOURCE_DIR}/src/platform/image_block.cpp)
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
foreach(target fuzz_dictionary fuzz_help_file fuzz_learned_files fuzz_chip_map
    fuzz_screen_stash)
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
# ---- end of the CTest block ------------------------------------------------------
