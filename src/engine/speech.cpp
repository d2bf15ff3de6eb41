// Speech: the fixed phrases are spoken and the replies spelled by the external
// command `read`, and only while the SPEAKER button is on.
#include "engine/speech.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/settings.h"
#include "common/strings.h"
#include "platform/command_runner.h"
#include "platform/console.h"
#include "platform/platform.h"
#include "ui/window_table.h"

namespace {

// The spelled form of a reply of up to 50 characters (49 spelled, each with
// its full stop, and the NUL) fits here.
constexpr size_t SPELLING_BUFFER = 100;

// Every character of text[0 .. n) followed by a full stop; out has room for 2n + 1.
void spell_into(char* out, const char* text, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    out[2 * i] = text[i];
    out[2 * i + 1] = '.';
  }
  out[2 * n] = '\0';
}

}  // namespace

void speak(const char* text) {
  if (win_table[SLOT_SPEAKER_BUTTON].state != 1) return;
  // Once the user has asked to quit, nothing more is said: the farewell goes
  // straight to saving what was learned.
  if (platform_quit_requested()) return;
  gotoxy(1, 1);
  // The text goes to the speech command as its one argument, whole and as it
  // is: no command line is built, so no character of it can act as syntax and
  // no length cuts it. Whether the command ran is of no concern here.
  run_command(SPEECH_COMMAND, text);
}

namespace {

// "a", "a or b", "a, b or c".
std::string one_of(const std::vector<std::string>& names) {
  std::string text;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += i + 1 == names.size() ? " or " : ", ";
    text += names[i];
  }
  return text;
}

}  // namespace

void report_speech_unavailable() {
  const CommandCheck check = check_command(SPEECH_COMMAND);
  std::string why;
  if (check.path.empty()) {
    why = "no speech command " + check.name + " found";
  } else if (check.missing.size() == 1) {
    why = "the speech command needs " + check.missing[0] + ", which is not installed";
  } else if (!check.missing.empty()) {
    why = "the speech command needs " + one_of(check.missing) + ", and " +
          (check.missing.size() == 2 ? "neither" : "none") + " is installed";
  } else {
    return;
  }
  std::fprintf(stderr, "kestrim: cannot speak: %s\n", why.c_str());
  // Started from the menu, nobody sees standard error: the user who asked
  // for speech is told in a box, once, that stands over the window until
  // answered while the program starts. The box lays the text out itself.
  const std::string how =
      !check.how_to_get.empty()
          ? check.how_to_get
          : "Put a speech command called read on PATH, or name one in KESTRIM_SPEECH_COMMAND.";
  const std::string text = std::string(prog_name) + " cannot speak: " + why + ".\n\n" + how +
                           "\n\n" + prog_name + " goes on without speech.";
  platform_message_box_beside(prog_name, text.c_str());
}

void spell_out(char* text) {
  trim_right(text);
  const size_t length = std::strlen(text);
  // The last character is the reply's own full stop and is not spelled.
  const size_t spelled = length > 0 ? length - 1 : 0;
  if (2 * spelled + 1 <= SPELLING_BUFFER) {
    char buffer[SPELLING_BUFFER];
    spell_into(buffer, text, spelled);
    speak(buffer);
    return;
  }
  // A longer text is spelled whole, in a buffer of its own size.
  std::string long_form(2 * spelled + 1, '\0');
  spell_into(long_form.data(), text, spelled);
  speak(long_form.c_str());
}
