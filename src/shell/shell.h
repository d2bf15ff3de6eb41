// The program's entry and exits: adapter and command-line checks, start-up,
// the farewell and the error exits.
#pragma once
#include <cstdint>

extern char prog_name[8];     // "KESTRIM": the base of every learned file name
extern int16_t sound_switch;  // 1 after -S: the SPEAKER button may be switched on
extern int16_t max_x, max_y;  // the largest screen coordinates

// The whole program; every path ends in goodbye or error_exit.
int kestrim_main(int argc, char** argv);
uint8_t display_combination();
void parse_command_line(int argc, char** argv);
void start_up();
void set_border_color(uint8_t colour);
[[noreturn]] void goodbye();
[[noreturn]] void error_exit(int16_t code);
void press_any_key_prompt();
// Puts this piece back as the program finds it at start.
void reset_shell_state();
