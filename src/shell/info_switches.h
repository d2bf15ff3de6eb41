// The two switches a desktop user tries first, --help and --version: they
// print on standard output and end the program at once, before a window or
// a run directory is touched. Every other command line is the program's own.
#pragma once
#include <cstdio>

// True when argv is exactly one of the two switches, after printing what it
// asks for on out.
bool answer_info_switch(int argc, char** argv, std::FILE* out);

// The window's own switch, --whole-pixels (the picture enlarged by whole
// numbers only), taken out of the command line wherever it stands, so that
// what is left is the program's as before. True when it was there.
bool take_whole_pixels_switch(int* argc, char** argv);
