# Installation: the program, the speech adapter and the data files. The
# installed program finds its data in share/kestrim and seeds the user's own
# data directory from it on first start.
include(GNUInstallDirs)
install(TARGETS kestrim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${KESTRIM_DATA_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/kestrim)
install(FILES ${PROJECT_SOURCE_DIR}/data/kestrim.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications OPTIONAL)
install(FILES ${CMAKE_BINARY_DIR}/icons/kestrim.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps OPTIONAL)
