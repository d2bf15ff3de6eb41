# The native build's share of the browser build: the page's key table checked
# here, the desktop run of the browser tests' scripted session, and the tests
# in a real browser against the page that `make web` put into its WEB_BUILD
# (the Makefile hands it over; build-web/ beside the source otherwise).
set(KESTRIM_WEB_DIR ${PROJECT_SOURCE_DIR}/build-web CACHE PATH "The page built by make web")

# The page's backend from the one list the page's build takes, but the file
# that calls into the page (only emscripten compiles it), on the platform
# library, which has the PC's own keys.
set(KESTRIM_WEB_KEYS_SOURCES ${KESTRIM_WEB_BACKEND_SOURCES})
list(FILTER KESTRIM_WEB_KEYS_SOURCES EXCLUDE REGEX "/web_backend\\.cpp$")
add_library(kestrim_web_keys STATIC ${KESTRIM_WEB_KEYS_SOURCES})
target_link_libraries(kestrim_web_keys PRIVATE kestrim_warnings)
target_link_libraries(kestrim_web_keys PUBLIC kestrim_platform)

if(KESTRIM_TESTS)
  add_executable(test_web_keys ${PROJECT_SOURCE_DIR}/tests/web/web_keys_test.cpp)
  target_link_libraries(test_web_keys PRIVATE kestrim_web_keys GTest::gtest_main)
  target_link_libraries(test_web_keys PRIVATE kestrim_warnings)
  gtest_discover_tests(test_web_keys DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "unit;web")

  add_executable(web_bench_compose ${PROJECT_SOURCE_DIR}/tests/web/bench_compose.cpp)
  target_link_libraries(web_bench_compose PRIVATE kestrim_cores)
  target_link_libraries(web_bench_compose PRIVATE kestrim_warnings)
  set_target_properties(web_bench_compose PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)

  add_executable(web_native_session ${PROJECT_SOURCE_DIR}/tests/web/native_session.cpp)
  target_link_libraries(web_native_session PRIVATE kestrim_shell kestrim_headless)
  target_link_libraries(web_native_session PRIVATE kestrim_warnings)
  add_dependencies(web_native_session kestrim_data)

  # The browser tests drive the page, which no sanitizer build changes; they
  # run with the main build only.
  if(KESTRIM_SANITIZE)
    return()
  endif()
  # The page's objects, its backend's among them, hold to the layers as the
  # window's do (cmake/checks.cmake); the list comes from the page's build.
  add_test(NAME layers.links.web
    COMMAND Python3::Interpreter ${KESTRIM_LINK_CHECK} @${KESTRIM_WEB_DIR}/.cmake/link_layers.args)
  set_tests_properties(layers.links.web PROPERTIES LABELS "check;browser")
  set(KESTRIM_WEB_ENV
    KESTRIM_WEB_DIR=${KESTRIM_WEB_DIR}
    KESTRIM_WEB_MODULES=${CMAKE_BINARY_DIR}/web-test/node_modules
    KESTRIM_NATIVE_SESSION=$<TARGET_FILE:web_native_session>
    KESTRIM_DATA_DIR=${KESTRIM_DATA_DIR}
    KESTRIM_GOLDEN_DIR=${PROJECT_SOURCE_DIR}/tests/golden
    KESTRIM_WEB_ARTIFACTS=${CMAKE_BINARY_DIR}/web-artifacts
    KESTRIM_ICON_DIR=${CMAKE_BINARY_DIR}/icons
    KESTRIM_CMAKE=${CMAKE_COMMAND}
    KESTRIM_WEB_STAMP=${PROJECT_SOURCE_DIR}/cmake/web_stamp.cmake
    KESTRIM_WEB_WORKER=${PROJECT_SOURCE_DIR}/src/platform/backend/web/sw.js.in)
  # Every tests/web/NAME_test.mjs is the test web_NAME: one browser per test
  # file (those that need one), its tests run one after another in it.
  file(GLOB KESTRIM_BROWSER_TESTS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/web/*_test.mjs)
  foreach(file ${KESTRIM_BROWSER_TESTS})
    get_filename_component(name ${file} NAME)
    string(REGEX REPLACE "_test\\.mjs$" "" name ${name})
    add_test(NAME web_${name}
      COMMAND ${CMAKE_COMMAND} -E env ${KESTRIM_WEB_ENV} node --test ${file})
    set_tests_properties(web_${name} PROPERTIES LABELS "web;browser" TIMEOUT 600)
  endforeach()
endif()
