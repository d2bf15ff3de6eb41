// The question prompt of the main screen: the line editor in the input
// window, with WORD inserting the look word and LOOK opening the dictionary.
#include "shell/question_input.h"

#include <cstring>

#include "commands/commands.h"
#include "common/key_codes.h"
#include "common/strings.h"
#include "engine/conversation.h"
#include "input/dialogs.h"
#include "input/line_input.h"
#include "ui/window_table.h"

namespace {

// Keeps the question within what the reply generator can take.
void cut_question(char* question) {
  if (std::strlen(question) > QUESTION_LIMIT) question[QUESTION_LIMIT] = '\0';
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
