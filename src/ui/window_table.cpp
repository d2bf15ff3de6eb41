// Placeholder until this piece of the program is written.
#include "ui/window_table.h"
#include <cstdlib>
WindowRec log_window{};
WindowRec win_table[32]{};

void init_window_table() {  }
