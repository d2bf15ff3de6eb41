// The starting state of the whole program, put back each time a backend is
// installed, so that a run is the same as the first run of a new process.
#include "common/settings.h"
#include "dict/dictionary.h"
#include "engine/bit_memory.h"
#include "engine/conversation.h"
#include "help/help_file.h"
#include "help/hotspots.h"
#include "help/screen_stash.h"
#include "input/dialogs.h"
#include "input/help_dialog.h"
#include "input/keyboard.h"
#include "input/line_input.h"
#include "platform/backend_install.h"
#include "platform/platform.h"
#include "ui/draw.h"
#include "ui/mouse.h"
#include "ui/text_output.h"
#include "ui/window_table.h"

namespace {

void reset_program_state() {
  reset_settings_state();
  reset_window_table_state();
  reset_draw_state();
  reset_text_output_state();
  reset_mouse_state();
  reset_bit_memory_state();
  reset_conversation_state();
  reset_dictionary_state();
  reset_help_file_state();
  reset_hotspots_state();
  reset_screen_stash_state();
  reset_keyboard_state();
  reset_line_input_state();
  reset_help_dialog_state();
  reset_dialogs_state();
}

}  // namespace

// Defined here, beside what it calls, and referenced by the platform, so the
// linker always keeps this file of the library.
void (*on_backend_installed)() = reset_program_state;
