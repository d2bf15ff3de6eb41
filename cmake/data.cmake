# build/data: what a run directory needs.
set(KESTRIM_DATA_DIR ${CMAKE_BINARY_DIR}/data)
file(MAKE_DIRECTORY ${KESTRIM_DATA_DIR})
add_custom_target(kestrim_data ALL)
foreach(empty kestrim.ind kestrim.dat)
  add_custom_command(OUTPUT ${KESTRIM_DATA_DIR}/${empty}
    COMMAND ${CMAKE_COMMAND} -E touch ${KESTRIM_DATA_DIR}/${empty}
    COMMENT "Empty dictionary file ${empty}")
  list(APPEND KESTRIM_DATA_FILES ${KESTRIM_DATA_DIR}/${empty})
endforeach()
add_custom_target(kestrim_data_files DEPENDS ${KESTRIM_DATA_FILES})
add_dependencies(kestrim_data kestrim_data_files)
