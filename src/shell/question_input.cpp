// The question prompt of the main screen: the line editor in the input
// window, with WORD inserting the look word and LOOK opening the dictionary.
#include <cstring>

#include "common/key_codes.h"
#include "common/strings.h"
#include "engine/conversation.h"
#include "input/dialogs.h"
#include "input/line_input.h"
#include "ui/window_render.h"

namespace {

// Keeps the question within what the reply generator can take.
void cut_question(char* question) {
  if (std::strlen(question) > QUESTION_LIMIT) question[QUESTION_LIMIT] = '\0';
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

}  // namespace

uint8_t question_input(char* question) {
  for (;;) {
    // A character typed past the limit is appended by the step and taken off
    // here before the next one draws, so it is never shown.
    cut_question(question);
    uint16_t key = 0;
    uint8_t c = line_input_step(question, &key, SLOT_INPUT);
    if (c == KEY_ENTER) {
      trim_right(question);
      if (question[0] != '\0') return KEY_ENTER;
    }
    if (c == KEY_ESC) question[0] = '\0';
    if (key == KEY_F2) insert_look_word(question);
    if (key == KEY_F6) look_dialog();
  }
}
