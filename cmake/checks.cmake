# Checks over the source tree itself, run with the tests.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

# Every include under src/ points down the layers, and no includes go round
# in a circle.
# The check takes the layers from the build's own list (cmake/layers.cmake).
set(KESTRIM_LAYER_CHECK ${PROJECT_SOURCE_DIR}/tools/layers/check_layers.py)
set(KESTRIM_LAYER_ORDER)
foreach(layer ${KESTRIM_LAYERS})
  list(JOIN KESTRIM_LAYER_${layer}_FOLDERS "," folders)
  list(APPEND KESTRIM_LAYER_ORDER ${folders})
endforeach()
list(JOIN KESTRIM_LAYER_ORDER " " KESTRIM_LAYER_ORDER)
add_test(NAME layers.src COMMAND Python3::Interpreter ${KESTRIM_LAYER_CHECK}
  --layers ${KESTRIM_LAYER_ORDER} ${PROJECT_SOURCE_DIR}/src)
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
    COMMAND Python3::Interpreter ${KESTRIM_LAYER_CHECK} --layers ${KESTRIM_LAYER_ORDER}
      ${PROJECT_SOURCE_DIR}/tests/layers/${case})
  set_tests_properties(layers.finds.${case} PROPERTIES LABELS check
    PASS_REGULAR_EXPRESSION "${message}")
endforeach()

# The same at link level: no object of a lower layer needs a symbol that only
# a higher layer defines, read with nm from the objects the build made.
set(KESTRIM_LINK_CHECK ${PROJECT_SOURCE_DIR}/tools/layers/check_links.py)
# The backends stand beside the layers above the platform: the platform may
# not call into one, nor one into the program above the platform. The page's
# objects are read the same way from its own build (layers.links.web).
kestrim_link_check_args(KESTRIM_LINK_LAYERS)
add_test(NAME layers.links
  COMMAND Python3::Interpreter ${KESTRIM_LINK_CHECK} --nm ${CMAKE_NM} ${KESTRIM_LINK_LAYERS})
set_tests_properties(layers.links PROPERTIES LABELS check)
# The link check finds a call that goes up in two small objects that have one.
add_library(kestrim_layers_links_ui OBJECT ${PROJECT_SOURCE_DIR}/tests/layers/links/ui/a.cpp)
add_library(kestrim_layers_links_shell OBJECT ${PROJECT_SOURCE_DIR}/tests/layers/links/shell/b.cpp)
add_test(NAME layers.finds.links
  COMMAND Python3::Interpreter ${KESTRIM_LINK_CHECK} --nm ${CMAKE_NM}
          --layer ui $<TARGET_OBJECTS:kestrim_layers_links_ui>
          --layer shell $<TARGET_OBJECTS:kestrim_layers_links_shell>)
set_tests_properties(layers.finds.links PROPERTIES LABELS check PASS_REGULAR_EXPRESSION
  "tests/layers/links/ui/a.cpp \\(ui\\) needs start_the_program\\(\\), which only tests/layers/links/shell/b.cpp above it defines")
# The platform calling into the window's backend, and the page's backend
# calling into the program above the platform, both found.
add_library(kestrim_layers_links_platform OBJECT ${PROJECT_SOURCE_DIR}/tests/layers/links/platform/c.cpp)
add_library(kestrim_layers_links_window OBJECT ${PROJECT_SOURCE_DIR}/tests/layers/links/window/d.cpp)
add_library(kestrim_layers_links_page OBJECT ${PROJECT_SOURCE_DIR}/tests/layers/links/page/e.cpp)
add_test(NAME layers.finds.links.backend
  COMMAND Python3::Interpreter ${KESTRIM_LINK_CHECK} --nm ${CMAKE_NM}
          --layer platform $<TARGET_OBJECTS:kestrim_layers_links_platform>
          --layer shell $<TARGET_OBJECTS:kestrim_layers_links_shell>
          --layer window --above platform $<TARGET_OBJECTS:kestrim_layers_links_window>
          --layer page --above platform $<TARGET_OBJECTS:kestrim_layers_links_page>)
set_tests_properties(layers.finds.links.backend PROPERTIES LABELS check PASS_REGULAR_EXPRESSION
  "tests/layers/links/platform/c.cpp \\(platform\\) needs open_the_window\\(\\), which only tests/layers/links/window/d.cpp above it defines\ntests/layers/links/page/e.cpp \\(page\\) needs start_the_program\\(\\), which only tests/layers/links/shell/b.cpp beside it defines")

# Every planted fault of tools/planted-faults.txt still matches the code it
# changes, so none can stop being planted unseen; and the check itself names
# each stale entry of a list made to have them.
set(KESTRIM_PLANT_FAULTS ${PROJECT_SOURCE_DIR}/tools/plant-faults)
add_test(NAME plant_faults.match COMMAND Python3::Interpreter ${KESTRIM_PLANT_FAULTS} --check)
add_test(NAME plant_faults.finds.stale
  COMMAND Python3::Interpreter ${KESTRIM_PLANT_FAULTS} --check
          --list ${PROJECT_SOURCE_DIR}/tests/plant-faults/stale.txt)
set_tests_properties(plant_faults.finds.stale PROPERTIES WILL_FAIL TRUE)
set_tests_properties(plant_faults.match plant_faults.finds.stale PROPERTIES LABELS check)
add_test(NAME plant_faults.names.stale
  COMMAND Python3::Interpreter ${KESTRIM_PLANT_FAULTS} --check
          --list ${PROJECT_SOURCE_DIR}/tests/plant-faults/stale.txt)
set_tests_properties(plant_faults.names.stale PROPERTIES LABELS check PASS_REGULAR_EXPRESSION
  "STALE +a line that the program no longer has: the lines to find occur 0 times in src/common/strings.cpp\nSTALE +a file that left the program: its file src/common/gone.cpp is not there\n2 of 3 planted faults")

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

# Every object linked into the installed programs carries the hardening
# (where this build has it), read from what ninja links into each: a library
# left off the list in cmake/hardening.cmake would leave its code without,
# and lintian would not see it while any code has it. The check itself names
# the object that goes without and the one no compile command makes.
set(KESTRIM_HARDENING_CHECK ${PROJECT_SOURCE_DIR}/tools/check_hardening.py)
set(KESTRIM_HARDENING_FLAGS --flag=-fstack-protector-strong --flag=-D_FORTIFY_SOURCE=2)
set(KESTRIM_HARDENING_PROGRAMS)
foreach(program ${KESTRIM_INSTALLED_PROGRAMS})
  list(APPEND KESTRIM_HARDENING_PROGRAMS --program ${program})
endforeach()
if(KESTRIM_HARDENING AND NOT KESTRIM_SANITIZE AND NOT KESTRIM_FUZZ
   AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug" AND CMAKE_GENERATOR STREQUAL "Ninja")
  add_test(NAME hardening.installed
    COMMAND Python3::Interpreter ${KESTRIM_HARDENING_CHECK} ${CMAKE_BINARY_DIR}/compile_commands.json
            ${KESTRIM_HARDENING_FLAGS} --ninja ${CMAKE_BINARY_DIR} ${KESTRIM_HARDENING_PROGRAMS})
  set_tests_properties(hardening.installed PROPERTIES LABELS check)
endif()
add_test(NAME hardening.finds.unhardened
  COMMAND Python3::Interpreter ${KESTRIM_HARDENING_CHECK}
          ${PROJECT_SOURCE_DIR}/tests/hardening/compile_commands.json ${KESTRIM_HARDENING_FLAGS}
          --object CMakeFiles/hardened.dir/src/a.cpp.o --object CMakeFiles/half.dir/src/b.cpp.o
          --object CMakeFiles/gone.dir/src/c.cpp.o)
set_tests_properties(hardening.finds.unhardened PROPERTIES LABELS check PASS_REGULAR_EXPRESSION
  "CMakeFiles/gone.dir/src/c.cpp.o: no compile command makes it\n/s/src/b.cpp is compiled without -D_FORTIFY_SOURCE=2")
