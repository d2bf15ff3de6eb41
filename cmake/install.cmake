# Installation (`cmake --install build --prefix P`):
#   P/bin/kestrim                          the program (P/games/ in the Debian package)
#   P/bin/kestrim-text                     the same at a terminal or in a pipe
#   P/bin/kestrim-chip-convert             a picture of your own (PNG) as chip.map
#   P/libexec/kestrim/read                 the speech command (cmake/speech.cmake)
#   P/share/kestrim/                       chip.map, help.hlp, empty kestrim.ind and kestrim.dat
#   P/share/applications/kestrim.desktop   the desktop entry
#   P/share/icons/hicolor/NxN/apps/kestrim.png
#   P/share/metainfo/org.kestrim.kestrim.metainfo.xml   what software centres show
#   P/share/man/man6/kestrim.6.gz, kestrim-text.6.gz, P/share/man/man1/kestrim-chip-convert.1.gz
#   P/share/doc/kestrim/                   copyright (the licence and the fonts' notice),
#                                          README.gz, changelog.gz, main_screen.png
# Started in a directory without chip.map, the installed program seeds the
# user's own data directory from share/kestrim and runs there (src/shell/launcher.cpp);
# it knows where these directories lie under the prefix from the generated
# install_paths.h (CMakeLists.txt).
include(GNUInstallDirs)

# The programs' directory is chosen when installing: bin, unless the
# installation sets KESTRIM_PROGRAM_DIR (the Debian package puts a game's
# programs in games, cmake/package.cmake). The launcher finds the prefix
# from either, as both lie one level under it.
install(CODE "if(NOT KESTRIM_PROGRAM_DIR)
  set(KESTRIM_PROGRAM_DIR \"${CMAKE_INSTALL_BINDIR}\")
endif()")
# As targets, so that `cmake --install --strip` strips every program; the
# list is the hardening's (cmake/hardening.cmake).
install(TARGETS ${KESTRIM_INSTALLED_PROGRAMS} RUNTIME DESTINATION \${KESTRIM_PROGRAM_DIR})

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
set(KESTRIM_DESKTOP_DIR \"${CMAKE_INSTALL_DATADIR}/applications\")")
install(CODE [=[
  set(bindir "${KESTRIM_PROGRAM_DIR}")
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
  # Every Exec line (the entry's and its actions') starts the program by name;
  # what follows the name (-S) stays.
  string(REPLACE "\nExec=kestrim" "\nExec=${program}" entry "${entry}")
  set(dir "${KESTRIM_DESKTOP_DIR}")
  if(NOT IS_ABSOLUTE "${dir}")
    set(dir "${CMAKE_INSTALL_PREFIX}/${dir}")
  endif()
  set(target "$ENV{DESTDIR}${dir}/kestrim.desktop")
  message(STATUS "Installing: ${target}")
  file(WRITE "${target}" "${entry}")
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${target}")
]=])
install(FILES ${PROJECT_SOURCE_DIR}/data/org.kestrim.kestrim.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Manual pages, the change log and the README go compressed, as the system keeps them;
# gzip -n leaves out the time, so every build makes the same bytes.
set(KESTRIM_PACKAGE_DIR ${CMAKE_BINARY_DIR}/package-files)
set(KESTRIM_COMPRESSED)
foreach(file_and_dir kestrim.6:${CMAKE_INSTALL_MANDIR}/man6
    kestrim-text.6:${CMAKE_INSTALL_MANDIR}/man6
    kestrim-chip-convert.1:${CMAKE_INSTALL_MANDIR}/man1
    changelog:${CMAKE_INSTALL_DOCDIR}
    README:${CMAKE_INSTALL_DOCDIR})
  string(REPLACE ":" ";" pair ${file_and_dir})
  list(GET pair 0 file)
  list(GET pair 1 dir)
  set(compressed ${KESTRIM_PACKAGE_DIR}/${file}.gz)
  add_custom_command(OUTPUT ${compressed}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${KESTRIM_PACKAGE_DIR}
    COMMAND sh -c "gzip -9n < \"$1\" > \"$2\"" sh ${PROJECT_SOURCE_DIR}/data/${file} ${compressed}
    DEPENDS ${PROJECT_SOURCE_DIR}/data/${file}
    VERBATIM)
  list(APPEND KESTRIM_COMPRESSED ${compressed})
  install(FILES ${compressed} DESTINATION ${dir})
endforeach()
add_custom_target(kestrim_package_files ALL DEPENDS ${KESTRIM_COMPRESSED})
# The short README for users (data/README, above) names the main screen's
# picture beside it; the metainfo shows the same picture.
install(FILES ${PROJECT_SOURCE_DIR}/data/copyright ${PROJECT_SOURCE_DIR}/docs/main_screen.png
  DESTINATION ${CMAKE_INSTALL_DOCDIR})

if(DEFINED KESTRIM_ICON_SIZES)
  foreach(size ${KESTRIM_ICON_SIZES})
    install(FILES ${KESTRIM_ICON_DIR}/${size}x${size}/kestrim.png
      DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
endif()

# The real-window test of the installation installs this build into a
# temporary prefix with the same cmake.
if(TARGET test_e2e)
  # The package test looks for the hardening only where the build has it.
  if(KESTRIM_HARDENING AND NOT KESTRIM_SANITIZE AND NOT KESTRIM_FUZZ)
    target_compile_definitions(test_e2e PRIVATE KESTRIM_HARDENED=1)
  endif()
  target_compile_definitions(test_e2e PRIVATE KESTRIM_CMAKE_COMMAND="${CMAKE_COMMAND}"
    KESTRIM_CPACK_COMMAND="${CMAKE_CPACK_COMMAND}" KESTRIM_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  foreach(needed kestrim_docs_pictures kestrim_speech chip_convert)
    if(TARGET ${needed})
      add_dependencies(test_e2e ${needed})
    endif()
  endforeach()
endif()

# After every other install rule of the project: the manifest of this
# installation's prefix, and the target that undoes it.
function(kestrim_record_installation)
  install(CODE "set(KESTRIM_MANIFEST_DIR \"${CMAKE_BINARY_DIR}/install-manifests\")")
  install(SCRIPT ${PROJECT_SOURCE_DIR}/cmake/install_manifest.cmake)
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL kestrim_record_installation)
# The prefix comes from PREFIX in the environment, else the one this build
# installed to.
add_custom_target(uninstall
  COMMAND sh -c "exec \"$1\" \"-DKESTRIM_MANIFEST_DIR=$2\" \"-DKESTRIM_UNINSTALL_PREFIX=$PREFIX\" -P \"$3\""
    sh ${CMAKE_COMMAND} ${CMAKE_BINARY_DIR}/install-manifests
    ${PROJECT_SOURCE_DIR}/cmake/uninstall.cmake
  COMMENT "Removing what cmake --install of this build wrote"
  USES_TERMINAL VERBATIM)
