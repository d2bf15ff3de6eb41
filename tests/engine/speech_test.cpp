// Speech: what reaches the command `read`, when, and in what form.
#include "engine/speech.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/speech_recorder.h"
#include "platform/backend/headless/headless.h"
#include "platform/console.h"
#include "platform/test_hooks.h"
#include "support/test_env.h"
#include "ui/window_table.h"

namespace {

// Checks what speak and spell_out hand to the command `read`. Both act only while the state of
// window SPEAKER is 1. The headless backend logs each command, and the tests read that log; only
// after set_run_commands(true) is the command really started, found through PATH. The log grows
// through a test, so the newest text is its last entry.
constexpr int SPEAKER = 10;

std::vector<std::string> arguments_run() {
  std::vector<std::string> out;
  for (const auto& c : headless::commands()) {
    EXPECT_EQ(c.program, "read");
    out.push_back(c.argument);
  }
  return out;
}

std::string spelled(std::string reply) {
  // spell_out cuts trailing blanks in place, so it needs a writable copy with its own terminator.
  std::vector<char> buffer(reply.begin(), reply.end());
  buffer.push_back('\0');
  spell_out(buffer.data());
  return arguments_run().empty() ? "<nothing>" : arguments_run().back();
}

struct Speech : ::testing::Test {
  TestDir dir;
};

TEST_F(Speech, OnlyASpeakerButtonThatIsOnSpeaksOrMovesTheCursor) {
  // Only exactly 1 counts as on: other nonzero values are as silent as 0.
  for (int16_t off : {0, -1, 2}) {
    win_table[SPEAKER].state = off;
    gotoxy(7, 3);
    speak("Hello.");
    char reply[] = "HI.";
    spell_out(reply);
    EXPECT_TRUE(headless::commands().empty()) << "state " << off;
    EXPECT_EQ(console_cursor_column(), 7);
    EXPECT_EQ(console_cursor_row(), 3);
  }
  win_table[SPEAKER].state = 1;
  speak("Chaa!o.");
  EXPECT_EQ(arguments_run(), std::vector<std::string>{"Chaa!o."});
  // Speaking takes the cursor from 7, 3, where the loop left it, to the top left corner.
  EXPECT_EQ(console_cursor_column(), 1);
  EXPECT_EQ(console_cursor_row(), 1);
}

TEST_F(Speech, RepliesAreSpelledUpToTheirFullStop) {
  win_table[SPEAKER].state = 1;
  // Each character before the full stop, blanks and signs included, is followed by a stop, and the
  // reply's own full stop adds none: "A B." has three such characters and gives the six of "A.
  // .B.".
  const struct {
    const char* reply;
    const char* spoken;
  } cases[] = {
      {"HI THERE.", "H.I. .T.H.E.R.E."},
      {"A.", "A."},
      {"A B.", "A. .B."},
      {"HI THERE. \t ", "H.I. .T.H.E.R.E."},
      {"IT'S A/B\\C,D.", "I.T.'.S. .A./.B.\\.C.,.D."},
  };
  for (const auto& c : cases) EXPECT_EQ(spelled(c.reply), c.spoken) << c.reply;

  char reply[] = "HI.  \t";
  spell_out(reply);
  EXPECT_STREQ(reply, "HI.") << "the trailing blanks are cut in the caller's buffer";
}

// Texts of every length are spoken whole, however long: the spelled form of
// a reply is twice as long as the reply before its full stop.
TEST_F(Speech, LongTextsAreSpokenWholeAndUncut) {
  win_table[SPEAKER].state = 1;
  // Spelled out, these are 98, 100, 102, 156 and 600 characters.
  for (size_t letters : {49u, 50u, 51u, 78u, 300u}) {
    std::string reply, expected;
    for (size_t i = 0; i < letters; ++i) {
      const char c = static_cast<char>('A' + i % 26);
      reply += c;
      expected += c;
      expected += '.';
    }
    EXPECT_EQ(spelled(reply + "."), expected) << letters << " letters";
  }
  const std::string phrase(500, 'o');
  speak(phrase.c_str());
  EXPECT_EQ(arguments_run().back(), phrase);
}

// The real command on PATH gets each text as its one argument, exactly: no
// shell ever sees it, so nothing in it is quoting, redirection or a pipe.
TEST_F(Speech, TheSpeechCommandGetsEachTextAsItsOneArgument) {
  SpeechRecorder recorder(dir.path);
  headless::set_run_commands(true);
  win_table[SPEAKER].state = 1;
  const std::vector<std::string> texts = {
      "Hello.          Welcome   to    Velundra.",
      "it's",
      "\"quoted\" and \"",
      "a | b > c",
      "$(touch d) `touch e`",
      "-x",
      "trailing\\",
      "* ?",
      "",
  };
  for (const auto& t : texts) speak(t.c_str());
  char reply[] = "IT'S A/B\\C,D.";
  spell_out(reply);

  std::vector<std::string> expected = texts;
  expected.push_back("I.T.'.S. .A./.B.\\.C.,.D.");
  // The recorder writes each record as its command ends, so finding them all here shows that every
  // call waited. The empty text must still count as one argument, or it would show as "<0
  // arguments>".
  EXPECT_EQ(recorder.said(), expected);
  // A shell would have made c through the redirection, and d and e through touch.
  for (const char* name : {"c", "d", "e"}) EXPECT_FALSE(dir.exists(name)) << name;
}

TEST_F(Speech, AMissingSpeechCommandLeavesTheProgramGoingOn) {
  headless::set_run_commands(true);
  // Copied before setenv, which may invalidate the pointer getenv gave.
  const std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", dir.path.c_str(), 1);
  win_table[SPEAKER].state = 1;
  speak("Hello.");
  char reply[] = "HI.";
  spell_out(reply);
  setenv("PATH", old_path.c_str(), 1);
  // The log holds both texts although no command could be started, so the second call was made as
  // usual after the first failed.
  EXPECT_EQ(arguments_run(), (std::vector<std::string>{"Hello.", "H.I."}));
}

}  // namespace
