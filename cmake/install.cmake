# Installation (`cmake --install build --prefix P`):
#   P/bin/kestrim                          the program
#   P/bin/kestrim-chip-convert             a picture of your own (PNG) as chip.map
#   P/libexec/kestrim/read                 the speech command (cmake/speech.cmake)
#   P/share/kestrim/                       chip.map, help.hlp, empty kestrim.ind and kestrim.dat
#   P/share/applications/kestrim.desktop   the desktop entry
#   P/share/icons/hicolor/NxN/apps/kestrim.png
# Started in a directory without chip.map, the installed program seeds the
# user's own data directory from share/kestrim and runs there (src/shell/launcher.cpp);
# it knows where these directories lie under the prefix from the generated
# install_paths.h (CMakeLists.txt).
include(GNUInstallDirs)

install(TARGETS kestrim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET chip_convert)
  install(PROGRAMS $<TARGET_FILE:chip_convert> DESTINATION ${CMAKE_INSTALL_BINDIR}
    RENAME kestrim-chip-convert)
endif()

# Only what a run directory starts with; never files a run left in build/data.
install(FILES
    ${KESTRIM_DATA_DIR}/chip.map
    ${KESTRIM_DATA_DIR}/help.hlp
    ${KESTRIM_DATA_DIR}/kestrim.ind
    ${KESTRIM_DATA_DIR}/kestrim.dat
  DESTINATION ${CMAKE_INSTALL_DATADIR}/kestrim)

# The desktop entry names the installed program by its full path, so that a
# prefix whose bin directory is not on PATH starts it too.
install(CODE "set(KESTRIM_DESKTOP_TEMPLATE \"${PROJECT_SOURCE_DIR}/data/kestrim.desktop\")
set(KESTRIM_DESKTOP_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
set(KESTRIM_DESKTOP_DIR \"${CMAKE_INSTALL_DATADIR}/applications\")")
install(CODE [=[
  set(bindir "${KESTRIM_DESKTOP_BINDIR}")
  if(NOT IS_ABSOLUTE "${bindir}")
    set(bindir "${CMAKE_INSTALL_PREFIX}/${bindir}")
  endif()
  set(program "${bindir}/kestrim")
  if(program MATCHES "[ \t\"'\\$`<>~|&;*?#()]")
    string(REPLACE "\\" "\\\\" program "${program}")
    string(REPLACE "\"" "\\\"" program "${program}")
    string(REPLACE "$" "\\$" program "${program}")
    string(REPLACE "`" "\\`" program "${program}")
    # Quoted for the command line, then escaped once more as a string value.
    set(program "\"${program}\"")
    string(REPLACE "\\" "\\\\" program "${program}")
  endif()
  file(READ "${KESTRIM_DESKTOP_TEMPLATE}" entry)
  string(REGEX REPLACE "\nExec=[^\n]*" "\nExec=${program}" entry "${entry}")
  set(dir "${KESTRIM_DESKTOP_DIR}")
  if(NOT IS_ABSOLUTE "${dir}")
    set(dir "${CMAKE_INSTALL_PREFIX}/${dir}")
  endif()
  set(target "$ENV{DESTDIR}${dir}/kestrim.desktop")
  message(STATUS "Installing: ${target}")
  file(WRITE "${target}" "${entry}")
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${target}")
]=])
if(DEFINED KESTRIM_ICON_SIZES)
  foreach(size ${KESTRIM_ICON_SIZES})
    install(FILES ${KESTRIM_ICON_DIR}/${size}x${size}/kestrim.png
      DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
endif()

# The real-window test of the installation installs this build into a
# temporary prefix with the same cmake.
if(TARGET test_e2e)
  target_compile_definitions(test_e2e PRIVATE KESTRIM_CMAKE_COMMAND="${CMAKE_COMMAND}")
  foreach(needed kestrim_docs_pictures kestrim_speech chip_convert)
    if(TARGET ${needed})
      add_dependencies(test_e2e ${needed})
    endif()
  endforeach()
endif()
