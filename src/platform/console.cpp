// Placeholder until this piece of the program is written.
#include "platform/console.h"
#include <cstdlib>

int dos_direct_console_input() { return {}; }
void console_push_char(uint8_t c) {  }
void console_push_extended(uint8_t scan) {  }
bool console_key_waiting() { return {}; }
void console_clear_queue() {  }
void gotoxy(int column, int row) {  }
void console_write(const char* text) {  }
void dos_printf(const char* format, ...) {  }
