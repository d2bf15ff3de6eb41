# libFuzzer targets for the file readers (clang only).

# ---- Dictionary: the index and record readers --------------------------------
# The store is compiled into the target itself so that libFuzzer's coverage
# and the sanitizers see it; the rest of the program comes from the library.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_executable(fuzz_dictionary
    ${PROJECT_SOURCE_DIR}/tests/fuzz/fuzz_dictionary.cpp
    ${PROJECT_SOURCE_DIR}/src/dict/dictionary.cpp)
  target_compile_options(fuzz_dictionary PRIVATE ${KESTRIM_WARNINGS}
    -fsanitize=fuzzer,address,undefined -fno-omit-frame-pointer)
  target_link_options(fuzz_dictionary PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(fuzz_dictionary PRIVATE kestrim_headless)
else()
  message(STATUS "fuzz_dictionary needs clang; not built")
endif()
# ---- end of the dictionary's block --------------------------------------------

# ---- Help: the help.hlp index and topic reader ---------------------------------
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_executable(fuzz_help_file
    ${PROJECT_SOURCE_DIR}/tests/fuzz/fuzz_help_file.cpp
    ${PROJECT_SOURCE_DIR}/src/help/help_file.cpp)
  target_compile_options(fuzz_help_file PRIVATE ${KESTRIM_WARNINGS}
    -fsanitize=fuzzer,address,undefined -fno-omit-frame-pointer)
  target_link_options(fuzz_help_file PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(fuzz_help_file PRIVATE kestrim_headless)
else()
  message(STATUS "fuzz_help_file needs clang; not built")
endif()
# ---- end of the help block ------------------------------------------------------
