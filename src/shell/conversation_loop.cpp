// The conversation: the question prompt, the reply in the conversation
// window and, with SPEAKER on, the reply spelt out.
#include "shell/conversation_loop.h"

#include "engine/conversation.h"
#include "engine/speech.h"
#include "platform/bgi.h"
#include "shell/question_input.h"
#include "shell/welcome.h"
#include "ui/draw.h"
#include "ui/text_output.h"
#include "ui/window_table.h"

namespace {

// The activity colour: black while the program waits, red while it answers.
void activity_colour(int red) { setrgbpalette(ACTIVITY_COLOUR, red, 0, 0); }

}  // namespace

void conversation_loop() {
  static char question[QUESTION_SIZE];
  static char reply[REPLY_SIZE];
  welcome();
  question[0] = '\0';
  for (;;) {
    activity_colour(0);
    question_input(question);
    activity_colour(63);
    const Answer answer = answer_question(question, reply);
    if (answer == Answer::BYE) return;
    if (answer == Answer::NONE) continue;
    print_in_window(reply, win_table[SLOT_CONVERSATION], PRINT_REPLY, 0, 5);
    if (win_table[SLOT_SPEAKER_BUTTON].state == 1 && reply_is_spoken(reply)) spell_out(reply);
    reply[0] = '\0';
  }
}
