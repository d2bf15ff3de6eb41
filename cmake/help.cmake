# help.hlp: compiled at build time from the readable source data/help.txt.
add_executable(helpc ${PROJECT_SOURCE_DIR}/tools/helpc/helpc.cpp)
# It measures labels with the program's own fonts and text styles, and
# writes the format the program reads, from the same header.
target_link_libraries(helpc PRIVATE kestrim_cores kestrim_warnings)
set_target_properties(helpc PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)

set(KESTRIM_HELP_SOURCE ${PROJECT_SOURCE_DIR}/data/help.txt)
add_custom_command(OUTPUT ${KESTRIM_DATA_DIR}/help.hlp
  COMMAND helpc ${KESTRIM_HELP_SOURCE} ${KESTRIM_DATA_DIR}/help.hlp
  DEPENDS helpc ${KESTRIM_HELP_SOURCE}
  COMMENT "Compiling the help pages help.hlp")
add_custom_target(kestrim_help_hlp DEPENDS ${KESTRIM_DATA_DIR}/help.hlp)
add_dependencies(kestrim_data kestrim_help_hlp)

# The help tests run the compiler itself; their target exists only once the
# test suites are set up, after this file.
function(kestrim_wire_help_tests)
  if(TARGET test_help)
    target_compile_definitions(test_help PRIVATE
      KESTRIM_HELPC="$<TARGET_FILE:helpc>"
      KESTRIM_HELP_SOURCE="${KESTRIM_HELP_SOURCE}")
    add_dependencies(test_help helpc)
  endif()
  # The real-window test compares the dialog with the headless golden screens.
  if(TARGET test_e2e)
    target_compile_definitions(test_e2e PRIVATE
      KESTRIM_HELP_GOLDEN_DIR="${PROJECT_SOURCE_DIR}/tests/golden")
  endif()
endfunction()
cmake_language(DEFER CALL kestrim_wire_help_tests)
