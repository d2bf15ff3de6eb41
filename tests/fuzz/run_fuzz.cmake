# Runs one fuzz target for CTest, in one of two ways:
#   cmake -DTARGET=exe -DMODE=fuzz -DSEEDS=dir -DWORK=dir -DSECONDS=n [-DARGS=...] -P run_fuzz.cmake
#     fuzzes for a bounded time on a fresh copy of the seed corpus in WORK;
#     a crashing input is left in WORK/artifacts.
#   cmake -DTARGET=exe -DMODE=replay -DSEEDS=dir -DKEPT=dir -P run_fuzz.cmake
#     runs every seed and every kept input through the target once.
cmake_minimum_required(VERSION 3.22)

if(MODE STREQUAL "replay")
  set(files)
  foreach(dir ${SEEDS} ${KEPT})
    file(GLOB found LIST_DIRECTORIES false ${dir}/*)
    list(FILTER found EXCLUDE REGEX "/README[^/]*$")
    list(APPEND files ${found})
  endforeach()
  list(LENGTH files count)
  if(count EQUAL 0)
    # libFuzzer without inputs would start fuzzing instead.
    message(FATAL_ERROR "${TARGET}: no seeds in ${SEEDS}")
  endif()
  execute_process(COMMAND ${TARGET} -runs=1 ${files} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${TARGET} fails on one of the ${count} kept inputs (exit ${rc})")
  endif()
  message(STATUS "${TARGET}: ${count} kept inputs replayed")
elseif(MODE STREQUAL "fuzz")
  file(REMOVE_RECURSE ${WORK})
  file(MAKE_DIRECTORY ${WORK}/corpus ${WORK}/artifacts)
  file(GLOB seeds LIST_DIRECTORIES false ${SEEDS}/*)
  if(seeds)
    file(COPY ${seeds} DESTINATION ${WORK}/corpus)
  endif()
  execute_process(
    COMMAND ${TARGET} -max_total_time=${SECONDS} -rss_limit_mb=2048 -timeout=20
            -print_final_stats=1 -artifact_prefix=${WORK}/artifacts/ ${ARGS} ${WORK}/corpus
    RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    file(GLOB crashes ${WORK}/artifacts/*)
    message(FATAL_ERROR "${TARGET} found a fault (exit ${rc}); the input is kept in: ${crashes}\n"
                        "Fix it and keep the input under tests/fuzz/regressions/.")
  endif()
else()
  message(FATAL_ERROR "MODE must be fuzz or replay")
endif()
