// The program's entry and exits: adapter and command-line checks, start-up,
// the conversation and the error exits.
#pragma once
#include <cstdint>

// The whole program; every path ends in goodbye or error_exit.
int kestrim_main(int argc, char** argv);
uint8_t display_combination();
void parse_command_line(int argc, char** argv);
void start_up();
// Ends the program when another KESTRIM already runs in the current directory.
void claim_working_directory();
// The exit code of a start that found another KESTRIM in its directory.
constexpr int16_t EXIT_ALREADY_RUNNING = 6;
[[noreturn]] void error_exit(int16_t code);
// The display went away under the program: what was learned is saved with
// no farewell, a line on standard error says so, and the exit code is 5.
[[noreturn]] void end_without_display(const char* what);
