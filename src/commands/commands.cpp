#include "commands/commands.h"

#include <cstring>

#include "common/key_codes.h"
#include "common/settings.h"
#include "common/strings.h"
#include "dict/dictionary.h"
#include "engine/bit_memory.h"
#include "engine/conversation.h"
#include "engine/learned_files.h"
#include "engine/speech.h"
#include "input/dialogs.h"
#include "input/help_dialog.h"
#include "input/keyboard.h"
#include "platform/bgi.h"
#include "platform/console.h"
#include "platform/platform.h"
#include "ui/window_render.h"
#include "ui/window_table.h"

void run_command_key(uint16_t key) {
  switch (key) {
    case KEY_F1: open_main_help(); break;
    case KEY_F3: save_learned(); break;
    case KEY_F4: toggle_speaker(); break;
    case KEY_F5: sleep_mode(); break;
    case KEY_F7: goodbye();
    default: break;
  }
}

void open_main_help() {
  set_button_state(SLOT_HELP_BUTTON, 1);
  help_open = -1;
  char path[20] = "C";
  help_dialog(path);
  help_open = 0;
  set_button_state(SLOT_HELP_BUTTON, 0);
}

void insert_look_word(char* question) {
  set_button_state(SLOT_WORD_BUTTON, 1);
  trim_right(question);
  size_t length = std::strlen(question);
  // The look word goes in only as far as the question's limit allows.
  if (length < QUESTION_LIMIT) question[length++] = ' ';
  for (size_t i = 0; i < sizeof look_word && look_word[i] != '\0' && length < QUESTION_LIMIT; ++i) {
    question[length++] = look_word[i];
  }
  question[length] = '\0';
  set_button_state(SLOT_WORD_BUTTON, 0);
}

void save_learned() { save_learned_files(); }

bool save_learned_files() {
  autosave_ticks = 0;
  set_button_state(SLOT_SAVE_BUTTON, 1);
  const bool memory_written = save_memory_file();
  char name[16];
  learned_file_name(name, sizeof name, "ch");
  const bool table_written = write_headed_file(name, char_table, sizeof char_table);
  // The table is read back after the index save only when it was written:
  // read from a file that kept the last save's table, it would throw away
  // what was learned since, and the next save would write that old table.
  bool index_written = true;
  if (dict_dirty == 1) {
    index_written = save_dictionary_index();
    if (index_written && table_written) load_char_table();
  }
  set_button_state(SLOT_SAVE_BUTTON, 0);
  return memory_written && table_written && index_written;
}

void toggle_speaker() {
  // Speech can only be switched on when the program was started with -S.
  if (sound_switch) {
    set_button_state(SLOT_SPEAKER_BUTTON, win_table[SLOT_SPEAKER_BUTTON].state ? 0 : 1);
  }
}

void sleep_mode() {
  set_button_state(SLOT_SLEEP_BUTTON, 1);
  // The memory dreams on its own output until a key comes; that key is used
  // up. After a poll that found no key none is waiting, and none can come
  // before the next poll that looks: the feeds up to it are one run of the
  // walk, each further feed standing for a poll that skipped.
  while (!any_key_pressed()) {
    platform_polls_skipped(memory_dream(platform_polls_may_skip(), platform_beat::look));
  }
  set_button_state(SLOT_SLEEP_BUTTON, 0);
}

void goodbye() {
  speak(FAREWELL_SPOKEN);
  save_learned();
  closegraph();
  dos_printf("End %s  program\n", prog_name);
  speak(FAREWELL_LAST_SPOKEN);
  platform_exit(1);
}
