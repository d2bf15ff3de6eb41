// Placeholder until this piece of the program is written.
#include "ui/main_screen.h"
#include <cstdlib>
const char maker_line[] = "";

void draw_main_screen() {  }
void load_chip_picture() {  }
