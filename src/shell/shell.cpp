// Placeholder until this piece of the program is written.
#include "shell/shell.h"
#include <cstdlib>
int16_t max_x{}, max_y{};
int16_t sound_switch{};
char prog_name[8]{};

int kestrim_main(int argc, char** argv) { return {}; }
uint8_t display_combination() { return {}; }
void parse_command_line(int argc, char** argv) {  }
void start_up() {  }
void set_border_color(uint8_t colour) {  }
[[noreturn]] void goodbye() { std::abort(); }
[[noreturn]] void error_exit(int16_t code) { std::abort(); }
void press_any_key_prompt() {  }
