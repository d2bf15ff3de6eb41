# Small tools built with the program (font, picture and help compilers).
