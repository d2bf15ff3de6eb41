find_package(GTest REQUIRED)
include(GoogleTest)

file(GLOB KESTRIM_TEST_SUPPORT CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/support/*.cpp)
add_library(kestrim_test_support STATIC ${KESTRIM_TEST_SUPPORT})
target_include_directories(kestrim_test_support PUBLIC ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(kestrim_test_support PUBLIC kestrim_headless GTest::gtest)
target_compile_definitions(kestrim_test_support PRIVATE
  KESTRIM_BUILD_DATA_DIR="${KESTRIM_DATA_DIR}"
  KESTRIM_GOLDEN_DIR="${PROJECT_SOURCE_DIR}/tests/golden"
  KESTRIM_GOLDEN_ACTUAL_DIR="${CMAKE_BINARY_DIR}/golden-actual")
target_link_libraries(kestrim_test_support PRIVATE kestrim_warnings)

# One test program per subsystem. Installing the headless machine puts the
# whole program back in its starting state, so a test program passes run
# whole in one process as well as one test a process under ctest.
foreach(suite common platform shell engine input ui dict help scenario faults soak)
  file(GLOB suite_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${suite}/*.cpp)
  if(suite_sources)
    add_executable(test_${suite} ${suite_sources})
    target_link_libraries(test_${suite} PRIVATE kestrim_test_support GTest::gtest_main)
    target_link_libraries(test_${suite} PRIVATE kestrim_warnings)
    add_dependencies(test_${suite} kestrim_data)
    gtest_discover_tests(test_${suite} DISCOVERY_TIMEOUT 60
      PROPERTIES LABELS "unit;${suite}" TIMEOUT 300)
    # The same tests all in one process, twice over in shuffled orders: what
    # one test leaves behind must never change another's result.
    if(NOT suite STREQUAL "soak")
      add_test(NAME ${suite}.AllInOneProcess
        COMMAND test_${suite} --gtest_shuffle --gtest_repeat=2 --gtest_random_seed=1224
        WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
      set_tests_properties(${suite}.AllInOneProcess PROPERTIES LABELS "unit;${suite}" TIMEOUT 600)
    endif()
  endif()
endforeach()

# The window's picture scaler is plain code, tested without a display.
if(TARGET test_platform)
  target_link_libraries(test_platform PRIVATE kestrim_sdl)
endif()

include(${PROJECT_SOURCE_DIR}/cmake/e2e.cmake)
include(${PROJECT_SOURCE_DIR}/cmake/bench.cmake)
