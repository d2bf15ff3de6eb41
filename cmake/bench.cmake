# Benchmarks (Google Benchmark): build/bench/kestrim_bench, and
# build/bench/kestrim_bench_ratios that prints only the headline ratios
# (`make bench`). Benchmarks are not tests; one CTest entry runs them very
# briefly so that they keep building and running.
find_package(benchmark REQUIRED)

file(GLOB KESTRIM_BENCH_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/bench/*.cpp)
add_executable(kestrim_bench ${KESTRIM_BENCH_SOURCES})
target_include_directories(kestrim_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests/bench)
# The X server the window figures are taken on is the tests' own.
target_link_libraries(kestrim_bench PRIVATE kestrim_test_support)
target_link_libraries(kestrim_bench PRIVATE kestrim_warnings)
target_link_libraries(kestrim_bench PRIVATE kestrim_shell kestrim_headless kestrim_sdl benchmark::benchmark)
set_target_properties(kestrim_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)

# The peak memory figure comes from a whole run of the program in a process
# of its own (tests/bench/session), which kestrim_bench starts.
add_executable(kestrim_bench_session ${PROJECT_SOURCE_DIR}/tests/bench/session/memory_session.cpp)
target_link_libraries(kestrim_bench_session PRIVATE kestrim_warnings)
target_link_libraries(kestrim_bench_session PRIVATE kestrim_shell kestrim_headless)
set_target_properties(kestrim_bench_session PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
add_dependencies(kestrim_bench_session kestrim_data)
add_dependencies(kestrim_bench kestrim_bench_session)

# The window figures: the real program and a bare SDL program beside it, on
# an X server of the benchmarks' own, watched through the server's damage
# reports.
pkg_check_modules(XDAMAGE REQUIRED IMPORTED_TARGET xdamage x11)
add_executable(kestrim_bench_bare_window ${PROJECT_SOURCE_DIR}/tests/bench/session/bare_window.cpp)
target_link_libraries(kestrim_bench_bare_window PRIVATE kestrim_warnings)
target_link_libraries(kestrim_bench_bare_window PRIVATE PkgConfig::SDL2)
set_target_properties(kestrim_bench_bare_window PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
add_dependencies(kestrim_bench kestrim_bench_bare_window kestrim kestrim_text)
# The bare SLEEP walk alone, which the browser's benchmark runs beside the page.
add_executable(kestrim_bench_bare_walk ${PROJECT_SOURCE_DIR}/tests/bench/session/bare_walk.cpp)
target_link_libraries(kestrim_bench_bare_walk PRIVATE kestrim_warnings)
set_target_properties(kestrim_bench_bare_walk PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
add_dependencies(kestrim_bench kestrim_bench_bare_walk)
target_link_libraries(kestrim_bench PRIVATE PkgConfig::XDAMAGE)
target_compile_definitions(kestrim_bench PRIVATE
  KESTRIM_BENCH_SESSION="$<TARGET_FILE:kestrim_bench_session>"
  KESTRIM_BENCH_DATA_DIR="${KESTRIM_DATA_DIR}"
  KESTRIM_BENCH_PROGRAM="$<TARGET_FILE:kestrim>"
  KESTRIM_BENCH_TEXT_PROGRAM="$<TARGET_FILE:kestrim_text>"
  KESTRIM_BENCH_BARE_WINDOW="$<TARGET_FILE:kestrim_bench_bare_window>")

file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/bench/kestrim_bench_ratios
  CONTENT "#!/bin/sh\nexec \"$<TARGET_FILE:kestrim_bench>\" --ratios \"$@\"\n"
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)

add_test(NAME bench.runs COMMAND kestrim_bench --ratios --quick --benchmark_min_time=0.001)
set_tests_properties(bench.runs PROPERTIES LABELS bench TIMEOUT 300)
