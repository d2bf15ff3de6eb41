// The two switches a desktop user tries first, --help and --version: they
// print on standard output and end the program at once, before a window or
// a run directory is touched. Every other command line is the program's own.
#pragma once
#include <cstdio>

// True when argv is exactly one of the two switches, after printing what it
// asks for on out.
bool answer_info_switch(int argc, char** argv, std::FILE* out);
