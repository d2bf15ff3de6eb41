# Real-window tests: the program and a platform probe in windows under Xvfb,
# driven with xdotool. Every test starts an X server of its own, so they run
# side by side.

# A small program that opens graphics and echoes keys and mouse readings.
add_executable(e2e_platform_probe ${PROJECT_SOURCE_DIR}/tests/e2e/platform_probe.cpp)
target_link_libraries(e2e_platform_probe PRIVATE kestrim_warnings)
target_link_libraries(e2e_platform_probe PRIVATE kestrim_sdl)
set_target_properties(e2e_platform_probe PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/e2e)

add_library(kestrim_e2e_harness STATIC ${PROJECT_SOURCE_DIR}/tests/e2e/e2e_harness.cpp)
target_include_directories(kestrim_e2e_harness PUBLIC ${PROJECT_SOURCE_DIR}/tests/e2e ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(kestrim_e2e_harness PRIVATE kestrim_warnings)
target_link_libraries(kestrim_e2e_harness PUBLIC kestrim_test_support GTest::gtest PkgConfig::SDL2
  PkgConfig::SDL2_IMAGE PkgConfig::X11)
target_compile_definitions(kestrim_e2e_harness PRIVATE
  KESTRIM_E2E_KESTRIM="$<TARGET_FILE:kestrim>"
  KESTRIM_E2E_KESTRIM_TEXT="$<TARGET_FILE:kestrim_text>"
  KESTRIM_E2E_PROBE="$<TARGET_FILE:e2e_platform_probe>"
  KESTRIM_E2E_BUILD_DIR="${CMAKE_BINARY_DIR}"
  KESTRIM_E2E_DATA_DIR="${KESTRIM_DATA_DIR}")

file(GLOB KESTRIM_E2E_TESTS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/e2e/*_test.cpp)
if(KESTRIM_E2E_TESTS)
  add_executable(test_e2e ${KESTRIM_E2E_TESTS})
  target_link_libraries(test_e2e PRIVATE kestrim_warnings)
  target_link_libraries(test_e2e PRIVATE kestrim_e2e_harness GTest::gtest_main)
  add_dependencies(test_e2e kestrim kestrim_text e2e_platform_probe kestrim_data)
  # Tests of a suite named ...Perf measure time (processor time, sound
  # lengths): they carry the perf label, which the sanitizer pass leaves out.
  gtest_discover_tests(test_e2e DISCOVERY_TIMEOUT 60 TEST_FILTER "-*Perf.*"
    PROPERTIES LABELS e2e TIMEOUT 180)
  gtest_discover_tests(test_e2e DISCOVERY_TIMEOUT 60 TEST_FILTER "*Perf.*"
    TEST_LIST kestrim_e2e_perf_tests PROPERTIES TIMEOUT 180)
  # Two labels do not pass through the discovery's properties whole; they are
  # set once the discovered tests exist.
  file(WRITE ${CMAKE_BINARY_DIR}/e2e_perf_labels.cmake
    "set_tests_properties(\${kestrim_e2e_perf_tests} PROPERTIES LABELS \"e2e;perf\")\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${CMAKE_BINARY_DIR}/e2e_perf_labels.cmake)
endif()
