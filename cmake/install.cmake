# Installation: the program, the speech adapter and the data files.
install(TARGETS kestrim RUNTIME DESTINATION bin)
