// The starting state of the whole program, put back each time a backend is
// installed, so that a run is the same as the first run of a new process.
#include "dict/dialogs.h"
#include "dict/dictionary.h"
#include "engine/bit_memory.h"
#include "engine/conversation.h"
#include "engine/learned_files.h"
#include "help/help_dialog.h"
#include "help/help_file.h"
#include "help/help_render.h"
#include "help/screen_stash.h"
#include "input/keyboard.h"
#include "input/line_input.h"
#include "platform/platform.h"
#include "shell/shell.h"
#include "ui/draw.h"
#include "ui/text_output.h"
#include "ui/window_table.h"

namespace {

void reset_program_state() {
  reset_window_table_state();
  reset_draw_state();
  reset_text_output_state();
  reset_bit_memory_state();
  reset_conversation_state();
  reset_learned_files_state();
  reset_dictionary_state();
  reset_help_file_state();
  reset_help_render_state();
  reset_screen_stash_state();
  reset_help_dialog_state();
  reset_keyboard_state();
  reset_line_input_state();
  reset_dialogs_state();
  reset_shell_state();
}

}  // namespace

// Defined here, beside what it calls, and referenced by the platform, so the
// linker always keeps this file of the library.
void (*on_backend_installed)() = reset_program_state;
