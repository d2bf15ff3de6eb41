/*
 * Runs the dialog that asks for a word, looks it up and lets the user edit or enter its
 * translation. look_dialog collects the word key by key, look_up_word passes it to the dictionary
 * through the shared dict_key, and edit_translation returns the text to store. An empty result
 * stores nothing. The typed_ functions turn a string of keys into the same kind of trimmed text
 * without running the dialog.
 */
#include "input/dialogs.h"

#include <cstring>

#include "common/key_codes.h"
#include "common/starting_state.h"
#include "common/strings.h"
#include "dict/dictionary.h"
#include "input/line_input.h"
#include "platform/shown_text.h"
#include "ui/text_output.h"
#include "ui/window_render.h"
#include "ui/window_table.h"

char look_word[8]{};

namespace {

constexpr size_t WORD_LIMIT = LOOK_WORD_LIMIT;

// A step appends the character typed before the caller gets to cut; cutting
// before the next step is what keeps a full box from ever showing it.
void cut_to(char* text, size_t limit) {
  if (std::strlen(text) > limit) text[limit] = '\0';
}

// What the keys typed one by one leave in a box of the line editor.
void type_keys(char* text, const char* keys, size_t limit, int16_t window) {
  text[0] = '\0';
  for (const char* k = keys; *k != '\0'; ++k)
    type_character(text, static_cast<uint8_t>(*k), limit, window);
  cut_to(text, limit);
}

}  // namespace

// Blanks go from both ends here, as look_dialog does before its look-up; a translation keeps its
// leading blanks.
void typed_look_word(char* word, const char* keys) {
  type_keys(word, keys, WORD_LIMIT, SLOT_LOOK_WORD);
  trim_left(word);
  trim_right(word);
}

void typed_translation(char* text, const char* keys) {
  type_keys(text, keys, TRANSLATION_LIMIT, SLOT_HELP_LINE);
  trim_right(text);
}

// Copies sizeof dict_key bytes however short the word is, so the caller's buffer must be at least
// that large.
void look_up_word(const char* word, char* translation) {
  std::memcpy(dict_key, word, sizeof dict_key);
  dict_key[WORD_LIMIT] = '\0';
  dict_lookup(translation);
}

void look_dialog() {
  set_button_state(SLOT_LOOK_BUTTON, 1);
  highlight_window(SLOT_LOOK_WORD, 1);
  system_message(LOOK_ASKS);

  char word[WORD_LIMIT + 2] = "";  // six characters, the one a step adds, NUL
  clear_window(win_table[SLOT_HELP_LINE]);

  bool entered = false;
  for (;;) {
    // With six characters in the box, a seventh lands in word[6]; this cut puts the NUL back there
    // before the next step.
    cut_to(word, WORD_LIMIT);
    uint16_t key = 0;
    uint8_t c = line_input_step(word, &key, SLOT_LOOK_WORD);
    // Copied before the key is examined, so look_word keeps the untrimmed text even when Esc then
    // empties word.
    std::memcpy(look_word, word, sizeof look_word);
    if (c == KEY_ENTER) {
      highlight_window(SLOT_LOOK_WORD, 0);
      entered = true;
      break;
    }
    if (c == KEY_ESC) {
      word[0] = '\0';
      clear_window(win_table[SLOT_LOOK_WORD]);
      break;
    }
  }

  if (entered) {
    trim_left(word);
    trim_right(word);
    if (word[0] == '\0') {
      system_message(LOOK_NO_WORD);
    } else {
      system_message(LOOK_SEARCHING);
      char translation[TRANSLATION_LIMIT + 2];  // 73 characters, the one a step adds, NUL
      look_up_word(word, translation);
      if (translation[0] != '\0') {
        system_message(LOOK_FOUND);
        char shown[TRANSLATION_LIMIT + 2];
        trimmed_copy(shown, translation);
        show_as_text(ShownText::TRANSLATION, shown);
      } else {
        system_message(LOOK_NOT_FOUND);
      }
      char result[TRANSLATION_LIMIT + 1];
      edit_translation(result, translation);
      trim_right(result);
      // Empty after Esc or after Enter on a blank line: dict_store is then not called.
      if (result[0] != '\0') dict_store(result);
    }
  }

  // Enter has already done this before the translation was edited; Esc relies on it here.
  highlight_window(SLOT_LOOK_WORD, 0);
  set_button_state(SLOT_LOOK_BUTTON, 0);
}

void edit_translation(char* result, char* text) {
  highlight_window(SLOT_HELP_LINE, 1);
  trim_right(text);
  for (;;) {
    cut_to(text, TRANSLATION_LIMIT);
    uint16_t key = 0;
    uint8_t c = line_input_step(text, &key, SLOT_HELP_LINE);
    if (c == KEY_ENTER) {
      trim_right(text);
      if (text[0] == '\0') clear_window(win_table[SLOT_LOOK_WORD]);
      break;
    }
    if (c == KEY_ESC) {
      text[0] = '\0';
      break;
    }
  }
  std::memcpy(result, text, std::strlen(text) + 1);
  highlight_window(SLOT_HELP_LINE, 0);
}

void reset_dialogs_state() { std::memset(look_word, 0, sizeof look_word); }

namespace {
const StartingState dialogs_start(reset_dialogs_state);
}  // namespace
