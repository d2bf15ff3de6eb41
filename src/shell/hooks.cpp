// The calls that the lower layers make upwards, wired to the program's own
// functions. They are set before the program starts, so every piece of it
// behaves the same whether the whole program runs or only that piece.
#include "commands/commands.h"
#include "input/keyboard.h"
#include "input/line_input.h"
#include "platform/platform.h"
#include "shell/shell.h"
#include "shell/welcome.h"
#include "ui/main_screen.h"

namespace {

// Without its picture the main screen cannot be shown.
void chip_picture_missing() { error_exit(4); }

}  // namespace

void (*on_quit_request)() = goodbye;
void (*on_autosave)() = save_learned;
void (*on_command_key)(uint16_t key) = run_command_key;
void (*on_title_bar)() = welcome;
void (*on_farewell_box)() = goodbye;
void (*on_main_screen_drawn)() = update_clock;
void (*on_chip_picture_missing)() = chip_picture_missing;
void (*on_display_lost)(const char* what) = end_without_display;
