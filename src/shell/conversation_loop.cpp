// The conversation: the question prompt, the reply in the conversation
// window and, with SPEAKER on, the reply spelt out.
#include "shell/conversation_loop.h"

#include <cstring>

#include "common/strings.h"
#include "engine/conversation.h"
#include "engine/speech.h"
#include "platform/bgi.h"
#include "platform/shown_text.h"
#include "shell/question_input.h"
#include "shell/welcome.h"
#include "ui/draw.h"
#include "ui/text_output.h"
#include "ui/window_table.h"

namespace {

// The reply is as long as the padded question, and a full stop follows it.
static_assert(2 * QUESTION_LIMIT + 1 + 1 <= REPLY_SIZE, "a reply and its full stop must fit");

// The activity colour: black while the program waits, red while it answers.
void activity_colour(int red) { setrgbpalette(ACTIVITY_COLOUR, red, 0, 0); }

bool says_bye(const char* padded) {
  char upper[QUESTION_SIZE];
  upper_copy(upper, padded);
  trim_left(upper);
  trim_right(upper);
  return std::strncmp(upper, "BYE", 3) == 0;
}

}  // namespace

void conversation_loop() {
  static char question[QUESTION_SIZE];
  static char reply[REPLY_SIZE];
  welcome();
  question[0] = '\0';
  for (;;) {
    activity_colour(0);
    question_input(question);
    trim_right(question);
    int n = static_cast<int>(std::strlen(question));
    // Doubled by the padding below, the question must still fit its buffer.
    if (n > QUESTION_LIMIT) {
      question[QUESTION_LIMIT] = '\0';
      n = QUESTION_LIMIT;
    }
    activity_colour(63);
    if (n > 0) show_as_text(ShownText::QUESTION, question);
    std::memset(question + n, ' ', n);
    question[2 * n] = '\0';
    if (says_bye(question)) return;
    if (n == 0) continue;

    compose_reply(question, reply);
    trim_right(reply);
    trim_left(reply);
    std::strcat(reply, ".");
    print_in_window(reply, win_table[SLOT_CONVERSATION], PRINT_REPLY, 0, 5);
    // A reply that is only the full stop is never spoken.
    if (win_table[SLOT_SPEAKER_BUTTON].state == 1 && reply[0] != '.') spell_out(reply);
    reply[0] = '\0';
    trim_right(question);
  }
}
