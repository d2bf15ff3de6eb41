# The speech command `read`: KESTRIM runs it, found on PATH, for every phrase
# it speaks. `make run` puts build/bin on the program's PATH; the installed
# program finds it in libexec/kestrim, which its launcher puts on PATH.
set(KESTRIM_SPEECH_ADAPTER ${PROJECT_SOURCE_DIR}/tools/read)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/bin/read
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/bin
  COMMAND ${CMAKE_COMMAND} -E copy ${KESTRIM_SPEECH_ADAPTER} ${CMAKE_BINARY_DIR}/bin/read
  DEPENDS ${KESTRIM_SPEECH_ADAPTER}
  COMMENT "Speech command bin/read")
add_custom_target(kestrim_speech ALL DEPENDS ${CMAKE_BINARY_DIR}/bin/read)

include(GNUInstallDirs)
install(PROGRAMS ${KESTRIM_SPEECH_ADAPTER} DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/kestrim)
