# The user guide's pictures and the desktop icon, made at build time by
# running KESTRIM itself on the headless machine: build/docs/main_screen.png,
# build/docs/help_viewer.png and build/icons/<size>/kestrim.png. The README
# shows the copies kept under docs/; a test checks that they are what this
# build makes, and `cmake --build build --target docs_update` refreshes them.
add_executable(kestrim_docs ${PROJECT_SOURCE_DIR}/tools/docs/docs_render.cpp)
target_link_libraries(kestrim_docs PRIVATE kestrim_warnings)
target_link_libraries(kestrim_docs PRIVATE kestrim_shell kestrim_test_png)
set_target_properties(kestrim_docs PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)

set(KESTRIM_DOCS_DIR ${CMAKE_BINARY_DIR}/docs)
set(KESTRIM_ICON_DIR ${CMAKE_BINARY_DIR}/icons)
# Sizes a whole factor reaches from the picture (tools/docs/docs_render.cpp).
set(KESTRIM_ICON_SIZES 16 24 32 48 64 128 256)
set(KESTRIM_RUN_DATA ${KESTRIM_DATA_DIR}/chip.map ${KESTRIM_DATA_DIR}/help.hlp
  ${KESTRIM_DATA_DIR}/kestrim.ind ${KESTRIM_DATA_DIR}/kestrim.dat)

set(KESTRIM_DOCS_PICTURES)
foreach(screen_and_name main:main_screen help:help_viewer)
  string(REPLACE ":" ";" pair ${screen_and_name})
  list(GET pair 0 screen)
  list(GET pair 1 name)
  set(picture ${KESTRIM_DOCS_DIR}/${name}.png)
  add_custom_command(OUTPUT ${picture}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${KESTRIM_DOCS_DIR}
    COMMAND kestrim_docs screen ${screen} ${KESTRIM_DATA_DIR} ${picture}
    DEPENDS kestrim_docs ${KESTRIM_RUN_DATA}
    COMMENT "Picture of the ${screen} screen for the user guide")
  list(APPEND KESTRIM_DOCS_PICTURES ${picture})
endforeach()

set(KESTRIM_ICONS)
foreach(size ${KESTRIM_ICON_SIZES})
  set(icon ${KESTRIM_ICON_DIR}/${size}x${size}/kestrim.png)
  add_custom_command(OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${KESTRIM_ICON_DIR}/${size}x${size}
    COMMAND kestrim_docs icon ${KESTRIM_DATA_DIR}/chip.map ${size} ${icon}
    DEPENDS kestrim_docs ${KESTRIM_DATA_DIR}/chip.map
    COMMENT "Desktop icon ${size}x${size}")
  list(APPEND KESTRIM_ICONS ${icon})
endforeach()

# The same icon compiled into the program at the sizes task bars and window
# lists draw, for its window.
set(KESTRIM_WINDOW_ICON ${CMAKE_BINARY_DIR}/generated/window_icon.cpp)
add_custom_command(OUTPUT ${KESTRIM_WINDOW_ICON}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND kestrim_docs icon-source ${KESTRIM_DATA_DIR}/chip.map 16,24,32,48,64,128
    ${KESTRIM_WINDOW_ICON}
  DEPENDS kestrim_docs ${KESTRIM_DATA_DIR}/chip.map
  COMMENT "Window icon")
target_sources(kestrim_sdl PRIVATE ${KESTRIM_WINDOW_ICON})
target_include_directories(kestrim_sdl PRIVATE ${PROJECT_SOURCE_DIR}/src)

add_custom_target(kestrim_docs_pictures ALL DEPENDS ${KESTRIM_DOCS_PICTURES} ${KESTRIM_ICONS})
add_dependencies(kestrim_docs_pictures kestrim_data)

add_custom_target(docs_update
  COMMAND ${CMAKE_COMMAND} -E copy ${KESTRIM_DOCS_PICTURES} ${PROJECT_SOURCE_DIR}/docs/
  COMMAND ${CMAKE_COMMAND} -E copy ${KESTRIM_ICON_DIR}/128x128/kestrim.png
    ${PROJECT_SOURCE_DIR}/docs/icon.png
  DEPENDS kestrim_docs_pictures
  COMMENT "Copying the user guide's pictures into docs/")

if(KESTRIM_TESTS)
  enable_testing()
  foreach(picture ${KESTRIM_DOCS_PICTURES})
    get_filename_component(name ${picture} NAME_WE)
    add_test(NAME docs.${name}_is_current
      COMMAND kestrim_docs compare ${picture} ${PROJECT_SOURCE_DIR}/docs/${name}.png)
    set_tests_properties(docs.${name}_is_current PROPERTIES LABELS "unit;docs" TIMEOUT 60)
  endforeach()
  add_test(NAME docs.icon_is_current
    COMMAND kestrim_docs compare ${KESTRIM_ICON_DIR}/128x128/kestrim.png
      ${PROJECT_SOURCE_DIR}/docs/icon.png)
  set_tests_properties(docs.icon_is_current PROPERTIES LABELS "unit;docs" TIMEOUT 60)
endif()

# The icon tests look at the icons this build made.
function(kestrim_wire_icon_tests)
  if(TARGET test_ui)
    target_compile_definitions(test_ui PRIVATE KESTRIM_ICON_DIR="${KESTRIM_ICON_DIR}")
    add_dependencies(test_ui kestrim_docs_pictures)
  endif()
endfunction()
cmake_language(DEFER CALL kestrim_wire_icon_tests)
