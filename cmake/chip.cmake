# KESTRIM's picture: drawn at build time with the program's own graphics
# library into build/data/chip.map; and the converter for a picture of the
# user's own (PNG in, chip.map out).
set(KESTRIM_CHIP_DIR ${PROJECT_SOURCE_DIR}/tools/chip)

add_executable(chip_draw ${KESTRIM_CHIP_DIR}/chip_draw.cpp ${KESTRIM_CHIP_DIR}/chip_art.cpp
  ${KESTRIM_CHIP_DIR}/chip_block.cpp)
add_executable(chip_convert ${KESTRIM_CHIP_DIR}/chip_convert.cpp ${KESTRIM_CHIP_DIR}/chip_block.cpp)
foreach(tool chip_draw chip_convert)
  target_link_libraries(${tool} PRIVATE kestrim_warnings)
  target_link_libraries(${tool} PRIVATE kestrim_ui kestrim_headless PkgConfig::SDL2 PkgConfig::SDL2_IMAGE)
  set_target_properties(${tool} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
endforeach()
# The preview of the drawn picture is written as the tests write pictures.
target_link_libraries(chip_draw PRIVATE kestrim_test_png)
# The converter is a program of its own for the user, known by its installed name.
set_target_properties(chip_convert PROPERTIES OUTPUT_NAME kestrim-chip-convert)
target_compile_definitions(chip_convert PRIVATE KESTRIM_VERSION="${PROJECT_VERSION}")

add_custom_command(OUTPUT ${KESTRIM_DATA_DIR}/chip.map
  COMMAND chip_draw ${KESTRIM_DATA_DIR}/chip.map
  DEPENDS chip_draw
  COMMENT "Drawing the picture chip.map")
add_custom_target(kestrim_chip_map DEPENDS ${KESTRIM_DATA_DIR}/chip.map)
add_dependencies(kestrim_data kestrim_chip_map)
# The tests run the converter as a user would.
add_dependencies(kestrim_chip_map chip_convert)
