find_package(GTest REQUIRED)
include(GoogleTest)

file(GLOB KESTRIM_TEST_SUPPORT CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/support/*.cpp)
add_library(kestrim_test_support STATIC ${KESTRIM_TEST_SUPPORT})
target_include_directories(kestrim_test_support PUBLIC ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(kestrim_test_support PUBLIC kestrim_headless GTest::gtest)
target_compile_definitions(kestrim_test_support PRIVATE
  KESTRIM_BUILD_DATA_DIR="${KESTRIM_DATA_DIR}"
  KESTRIM_GOLDEN_DIR="${PROJECT_SOURCE_DIR}/tests/golden")
target_link_libraries(kestrim_test_support PRIVATE kestrim_warnings)

# One test program per subsystem; every test runs in a process of its own,
# so the program's global tables start as the program starts.
foreach(suite common platform shell engine input ui dict help scenario faults soak)
  file(GLOB suite_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${suite}/*.cpp)
  if(suite_sources)
    add_executable(test_${suite} ${suite_sources})
    target_link_libraries(test_${suite} PRIVATE kestrim_test_support GTest::gtest_main)
    target_link_libraries(test_${suite} PRIVATE kestrim_warnings)
    add_dependencies(test_${suite} kestrim_data)
    gtest_discover_tests(test_${suite} DISCOVERY_TIMEOUT 60
      PROPERTIES LABELS "unit;${suite}" TIMEOUT 300)
  endif()
endforeach()

# The window's picture scaler is plain code, tested without a display.
if(TARGET test_platform)
  target_link_libraries(test_platform PRIVATE kestrim_sdl)
endif()

include(${PROJECT_SOURCE_DIR}/cmake/e2e.cmake)
include(${PROJECT_SOURCE_DIR}/cmake/bench.cmake)
