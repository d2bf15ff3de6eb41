# Checks over the source tree itself, run with the tests.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

# Every include under src/ points down the layers, and no includes go round
# in a circle.
set(KESTRIM_LAYER_CHECK ${PROJECT_SOURCE_DIR}/tools/layers/check_layers.py)
add_test(NAME layers.src COMMAND Python3::Interpreter ${KESTRIM_LAYER_CHECK} ${PROJECT_SOURCE_DIR}/src)
set_tests_properties(layers.src PROPERTIES LABELS check)
# The check itself finds each kind of fault in a small tree that has it.
foreach(case_and_message
    "up:lies in a higher layer"
    "circle:a circle of includes: dict/b -> engine/a -> dict/b"
    "stray:gui/ is not a layer"
    "backend:only the backends and the program's main include a backend"
    "hooks:ui/a.cpp: includes platform/test_hooks.h, which only the platform and its backends use")
  string(FIND "${case_and_message}" ":" colon)
  string(SUBSTRING "${case_and_message}" 0 ${colon} case)
  math(EXPR colon "${colon} + 1")
  string(SUBSTRING "${case_and_message}" ${colon} -1 message)
  add_test(NAME layers.finds.${case}
    COMMAND Python3::Interpreter ${KESTRIM_LAYER_CHECK} ${PROJECT_SOURCE_DIR}/tests/layers/${case})
  set_tests_properties(layers.finds.${case} PROPERTIES LABELS check
    PASS_REGULAR_EXPRESSION "${message}")
endforeach()

# Every C++ file is formatted as .clang-format says.
find_program(KESTRIM_CLANG_FORMAT clang-format)
if(KESTRIM_CLANG_FORMAT)
  add_test(NAME format COMMAND ${CMAKE_COMMAND} -DCLANG_FORMAT=${KESTRIM_CLANG_FORMAT}
    -DROOT=${PROJECT_SOURCE_DIR} -P ${PROJECT_SOURCE_DIR}/cmake/check_format.cmake)
else()
  add_test(NAME format COMMAND ${CMAKE_COMMAND} -E echo "clang-format is not installed")
  set_tests_properties(format PROPERTIES WILL_FAIL TRUE)
endif()
set_tests_properties(format PROPERTIES LABELS check)
