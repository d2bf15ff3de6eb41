// kestrim-text at a terminal (a pseudo-terminal, as a user or a screen reader
// has it): the welcome and the system lines as plain lines, a prompt, each
// reply on a line of its own, the commands, and no escape sequence or
// redrawing anywhere; with -S the same words spoken as in the window.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "support/test_env.h"
#include "text/text_harness.h"

namespace {

// A speech command that writes down what it is given, one line a call.
struct SpeechLog {
  explicit SpeechLog(const TestDir& dir) : script(dir.file("say.sh")), log(dir.file("said.txt")) {
    text::write_file(script, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"$KESTRIM_TEST_SAID\"\n");
    chmod(script.c_str(), 0755);
  }
  text::Env env() const { return {{"KESTRIM_SPEECH_COMMAND", script}, {"KESTRIM_TEST_SAID", log}}; }
  std::vector<std::string> said() const { return text::lines(text::read_file(log)); }
  std::string script, log;
};

// Nothing a terminal would take as a command to move, colour or redraw.
::testing::AssertionResult plain_lines(const std::string& shown) {
  for (size_t i = 0; i < shown.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(shown[i]);
    const bool allowed = c == '\n' || c == '\r' || (c >= 32 && c < 127);
    if (!allowed)
      return ::testing::AssertionFailure()
             << "byte " << int(c) << " at " << i << " in: " << shown.substr(0, i + 1);
  }
  return ::testing::AssertionSuccess();
}

TEST(TextTerminal, TheConversationIsPlainLines) {
  TestDir dir;
  text::Options tty;
  tty.tty = true;
  text::Process p(dir.path, tty);
  ASSERT_TRUE(p.started());
  for (const char* line : {"WELCOME TO VELUNDRA!\r\n", "TALK WITH KESTRIM.\r\n",
                           "WISH YOU GOOD LUCK!\r\n", "My name is KESTRIM\r\n",
                           "I want to talk with You\r\n", "Input Your questions\r\n", ":help"})
    EXPECT_TRUE(p.wait_output_holds(line)) << line << " in\n" << p.out();
  ASSERT_TRUE(p.wait_output_holds("\r\n> ")) << p.out();
  // Each reply on a line of its own, then the prompt again.
  for (const char* q : {"A", "A", "HI", "HI"}) {
    const size_t mark = p.out().size();
    ASSERT_TRUE(p.write(std::string(q) + "\r"));
    ASSERT_TRUE(p.wait_output([mark](const std::string& out) {
      return out.find("\r\n> ", mark) != std::string::npos;
    })) << p.out();
  }
  EXPECT_NE(p.out().find("HI\r\nH.\r\n> "), std::string::npos) << p.out();
  ASSERT_TRUE(p.write(":help\r"));
  EXPECT_TRUE(p.wait_output_holds(":store WORD TEXT")) << p.out();
  ASSERT_TRUE(p.write(":store dog a dog, 4 legs; 2 ears (at least)!\r:look dog\r"));
  EXPECT_TRUE(p.wait_output_holds("DoG: a dog, 4 legs; 2 ears (at least)!\r\n")) << p.out();
  ASSERT_TRUE(p.write(":look\r"));
  EXPECT_TRUE(p.wait_output_holds("Word is not input.\r\n")) << p.out();
  ASSERT_TRUE(p.write(":speaker\r"));
  EXPECT_TRUE(p.wait_output_holds("Speech needs kestrim-text -S.")) << p.out();
  ASSERT_TRUE(p.write(":save\r"));
  EXPECT_TRUE(p.wait_output_holds("Saved.\r\n")) << p.out();
  const size_t mark = p.out().size();
  p.close_input();
  EXPECT_EQ(p.wait_exit(), 0) << p.out();
  EXPECT_NE(p.out().find("End KESTRIM  program", mark), std::string::npos) << p.out();
  EXPECT_TRUE(plain_lines(p.out()));
  EXPECT_EQ(text::read_file(dir.file("kestrim.ind")), "DoG   ");
}

TEST(TextTerminal, WithSpeechTheWelcomeAndTheRepliesAreSpoken) {
  TestDir dir;
  const SpeechLog speech(dir);
  text::Options tty;
  tty.tty = true;
  tty.args = {"-S"};
  tty.env = speech.env();
  text::Process p(dir.path, tty);
  ASSERT_TRUE(p.started());
  ASSERT_TRUE(p.wait_output_holds("> ")) << p.out();
  // While :speaker has it off, the H. of the last A is not spoken; once on
  // again, the next reply is.
  ASSERT_TRUE(p.write("A\rA\rHI\rHI\r:speaker\rHI\rHI\rHI\rHI\rA\r:speaker\rHI\rbye\r"));
  EXPECT_EQ(p.wait_exit(), 0) << p.out();
  EXPECT_TRUE(plain_lines(p.out()));
  EXPECT_EQ(speech.said(), (std::vector<std::string>{
                               "Hello.          Welcome   to    Velundra.", "My name is  kestrim",
                               "i want to  talk with  you", "input  your  questions", "H.", "A.H.",
                               "Good! bye  my friend.        Saving system data.", "Chaa!o."}));
}

TEST(TextTerminal, InAPipeOnlyTheRepliesAreSpoken) {
  TestDir dir;
  const SpeechLog speech(dir);
  text::Options pipe;
  pipe.args = {"-S"};
  pipe.env = speech.env();
  const text::Result r = text::run(dir.path, "A\nA\nHI\nHI\n", pipe);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, ".\n.\n.\nH.\n");
  EXPECT_EQ(speech.said(), std::vector<std::string>{"H."});
}

}  // namespace
