# A Debian package of the installation (`make deb`, or cpack in the build
# directory): what `cmake --install` puts under /usr, stripped, with the
# libraries it needs found by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kestrim)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The KESTRIM team")
set(CPACK_PACKAGE_CONTACT "The KESTRIM team <team@kestrim.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "conversation with a visitor who learns from what you type")
set(CPACK_PACKAGE_DESCRIPTION
  "KESTRIM is a visitor from Velundra who wants to talk. Type a question and\n"
  "it answers with a line composed from everything it has been told so far:\n"
  "an associative memory learns from every character you type. It keeps a\n"
  "small dictionary, has linked help pages, a SLEEP mode, a clock with an\n"
  "automatic save, and can speak through a speech command.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# A game, where Debian keeps games: the programs in /usr/games (on the PATH
# of every Debian and Ubuntu user); `cmake --install` elsewhere keeps bin/,
# which is on the PATH of a prefix such as ~/.local.
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_CUSTOM_INSTALL_VARIABLES KESTRIM_PROGRAM_DIR=games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The shipped speech command speaks with espeak-ng, else through the
# desktop's speech service; without either KESTRIM stays silent.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "espeak-ng | speech-dispatcher")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
include(CPack)
