// The calls that the lower layers make upwards, pointed at the program's own
// functions. Each lower layer defines its own pointers with a default that
// does nothing, so it links and runs without the program above it; here the
// program wires every one, each time a backend is installed, so a run starts
// with them as the program meant them even after a test pointed one
// elsewhere.
#include "commands/commands.h"
#include "common/starting_state.h"
#include "input/keyboard.h"
#include "input/line_input.h"
#include "platform/platform.h"
#include "shell/shell.h"
#include "shell/welcome.h"
#include "ui/main_screen.h"

namespace {

// Without its picture the main screen cannot be shown.
void chip_picture_missing() { error_exit(4); }

void wire_program_hooks() {
  on_quit_request = goodbye;
  on_autosave = save_learned;
  on_command_key = run_command_key;
  on_title_bar = welcome;
  on_farewell_box = goodbye;
  on_main_screen_drawn = update_clock;
  on_chip_picture_missing = chip_picture_missing;
  on_display_lost = end_without_display;
  on_save_request = save_learned;
}

const StartingState program_hooks(wire_program_hooks);

}  // namespace
