// Placeholder until this piece of the program is written.
#include "platform/command_runner.h"
#include <cstdlib>

int run_command(const char* program, const char* argument) { return {}; }
