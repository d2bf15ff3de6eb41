find_package(GTest REQUIRED)
include(GoogleTest)

# What every test program shares: test directories, pieces run on the
# headless machine, golden pictures. Its folders past the first hold what
# needs a layer above the platform, for the suites that link that layer.
file(GLOB KESTRIM_TEST_SUPPORT CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/support/*.cpp)
add_library(kestrim_test_support STATIC ${KESTRIM_TEST_SUPPORT})
target_include_directories(kestrim_test_support PUBLIC ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(kestrim_test_support PUBLIC kestrim_headless kestrim_test_png GTest::gtest)
target_compile_definitions(kestrim_test_support PRIVATE
  KESTRIM_BUILD_DATA_DIR="${KESTRIM_DATA_DIR}"
  KESTRIM_GOLDEN_DIR="${PROJECT_SOURCE_DIR}/tests/golden"
  KESTRIM_GOLDEN_ACTUAL_DIR="${CMAKE_BINARY_DIR}/golden-actual")
target_link_libraries(kestrim_test_support PRIVATE kestrim_warnings)
file(GLOB KESTRIM_TEST_SUPPORT_CORES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/support/cores/*.cpp)
add_library(kestrim_test_support_cores STATIC ${KESTRIM_TEST_SUPPORT_CORES})
target_link_libraries(kestrim_test_support_cores PRIVATE kestrim_warnings)
target_link_libraries(kestrim_test_support_cores PUBLIC kestrim_cores kestrim_test_support)
# The shell is linked whole into each program that runs it (its wiring of the
# calls that go up is named by no other file), so what runs the whole program
# is compiled into each such suite.
file(GLOB KESTRIM_TEST_SUPPORT_PROGRAM CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/support/program/*.cpp)

# One test program per folder of tests/ that holds tests (files *_test.cpp),
# but the real-window tests and the browser's, which have builds of their
# own. A folder named as the folder of a lower layer under src/ (common,
# platform, ui, engine, dict, help) tests that layer and links only it and
# the layers below; every other folder runs the whole program. Installing the headless machine puts the program back in its
# starting state, so a test program passes run whole in one process as well
# as one test a process under ctest.
# The layers below the input are those whose folders' tests link alone (the
# input's own tests drive the whole program); from the cores up they share
# the support that needs the cores.
list(FIND KESTRIM_LAYERS input KESTRIM_FIRST_WHOLE_LAYER)
list(FIND KESTRIM_LAYERS cores KESTRIM_FIRST_CORES_LAYER)
file(GLOB KESTRIM_TEST_FOLDERS LIST_DIRECTORIES true CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/*)
foreach(folder ${KESTRIM_TEST_FOLDERS})
  get_filename_component(suite ${folder} NAME)
  file(GLOB suite_tests CONFIGURE_DEPENDS ${folder}/*_test.cpp)
  if(NOT IS_DIRECTORY ${folder} OR NOT suite_tests OR suite MATCHES "^(e2e|web)$")
    continue()
  endif()
  set(suite_layer shell)
  set(suite_support kestrim_test_support_cores)
  set(rank 0)
  foreach(layer ${KESTRIM_LAYERS})
    if(rank LESS KESTRIM_FIRST_WHOLE_LAYER AND suite IN_LIST KESTRIM_LAYER_${layer}_FOLDERS)
      set(suite_layer ${layer})
      if(rank LESS KESTRIM_FIRST_CORES_LAYER)
        set(suite_support kestrim_test_support)
      endif()
    endif()
    math(EXPR rank "${rank} + 1")
  endforeach()
  file(GLOB suite_sources CONFIGURE_DEPENDS ${folder}/*.cpp)
  add_executable(test_${suite} ${suite_sources})
  if(suite_layer STREQUAL "shell")
    target_sources(test_${suite} PRIVATE ${KESTRIM_TEST_SUPPORT_PROGRAM})
    target_link_libraries(test_${suite} PRIVATE kestrim_shell ${suite_support})
  else()
    target_link_libraries(test_${suite} PRIVATE kestrim_${suite_layer} ${suite_support})
  endif()
  target_link_libraries(test_${suite} PRIVATE GTest::gtest_main kestrim_warnings)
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
endforeach()

# The terminal's program is run for real by its tests.
if(TARGET test_text)
  target_compile_definitions(test_text PRIVATE KESTRIM_TEXT_PROGRAM="$<TARGET_FILE:kestrim_text>")
  add_dependencies(test_text kestrim_text)
  target_link_libraries(test_text PRIVATE util)
endif()

# The window's key translation and the message box's layout of its text are
# plain code, tested without a display.
if(TARGET test_platform)
  target_link_libraries(test_platform PRIVATE kestrim_sdl)
endif()

include(${PROJECT_SOURCE_DIR}/cmake/e2e.cmake)
include(${PROJECT_SOURCE_DIR}/cmake/bench.cmake)
