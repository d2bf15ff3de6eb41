// The whole program on the headless machine with a real speech command of the
// test's own on PATH: what it is given over a run, with and without -S.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/learned_files.h"
#include "engine/speech_recorder.h"
#include "platform/backend/headless/headless.h"
#include "platform/command_runner.h"
#include "support/test_env.h"
#include "ui/window_table.h"

namespace {

constexpr int SPEAKER = 10;
constexpr uint8_t F4 = 0x3E;
const std::string kSpelledOf = "',/\\";

// A character table that answers with nothing but ' , / and \ .
void learned_punctuation() {
  uint8_t table[259];
  for (size_t i = 0; i < sizeof table; ++i) table[i] = kSpelledOf[i % kSpelledOf.size()];
  write_headed_file("KESTRIM.ch", table, sizeof table);
}

// The key Q ends the welcome and is dropped; HI is answered and spelled, asked
// again with the speaker turned off and again with it turned back on; BYE ends
// the run.
void script_run() {
  headless::keys("Q");
  headless::keys("HI\r");
  headless::ext_key(F4);
  headless::keys("\r");
  headless::ext_key(F4);
  headless::keys("\r");
  headless::key(27);
  headless::keys("BYE\r");
}

bool is_spelled(const std::string& s, size_t letters, const std::string& from = "") {
  if (s.size() != 2 * letters) return false;
  for (size_t i = 0; i < s.size(); i += 2) {
    if (s[i + 1] != '.') return false;
    if (!from.empty() && from.find(s[i]) == std::string::npos) return false;
  }
  return true;
}

struct SpokenRun : ::testing::Test {
  TestDir dir;
  SpeechRecorder recorder{dir.path};
  void SetUp() override {
    headless::set_run_commands(true);
    learned_punctuation();
    script_run();
  }
};

TEST_F(SpokenRun, WithTheSwitchEveryPhraseAndSpokenReplyReachesTheCommand) {
  ASSERT_EQ(run_program({"-S"}), 1);
  const std::vector<std::string> said = recorder.said();
  ASSERT_EQ(said.size(), 9u) << testing::PrintToString(said);
  const std::vector<std::string> welcome(said.begin(), said.begin() + 5);
  EXPECT_EQ(welcome, (std::vector<std::string>{
                         "Hello.          Welcome   to    Velundra.",
                         "press any key  to continue.",
                         "My name is  kestrim",
                         "i want to  talk with  you",
                         "input  your  questions",
                     }));
  // HI, padded to four characters, has a four-character reply, drawn from
  // the punctuation the table holds and the characters of HI that it learns
  // as it goes; with the Q in the question it would have had six.
  EXPECT_TRUE(is_spelled(said[5], 4, kSpelledOf + "HI ")) << "[" << said[5] << "]";
  EXPECT_NE(said[5].find_first_of(kSpelledOf), std::string::npos) << said[5];
  // The third reply, with the speaker back on; the second was not spoken.
  EXPECT_TRUE(said[6].size() % 2 == 0 && said[6].size() <= 8 &&
              is_spelled(said[6], said[6].size() / 2))
      << said[6];
  EXPECT_EQ(said[7], "Good! bye  my friend.        Saving system data.");
  EXPECT_EQ(said[8], "Chaa!o.");
  EXPECT_EQ(win_table[SPEAKER].state, 1);

  std::vector<std::string> passed;
  for (const auto& c : headless::commands()) passed.push_back(c.argument);
  EXPECT_EQ(passed, said) << "the command gets what the program passes, byte for byte";
}

TEST_F(SpokenRun, WithoutTheSwitchNothingIsEverRunAndF4DoesNothing) {
  ASSERT_EQ(run_program(), 1);
  EXPECT_TRUE(headless::commands().empty());
  EXPECT_TRUE(recorder.said().empty());
  EXPECT_EQ(win_table[SPEAKER].state, 0);
}

// With -S, a speech command that cannot speak is named once on standard
// error at start-up and in one message box, which says what to install; the
// run goes on as usual, with the SPEAKER button lit.
TEST(SpeechCheck, AStartWithSpeechSaysOnceWhyNothingWillBeHeard) {
  const struct {
    const char* name;
    bool speech_switch;
    std::string chosen;
    std::vector<std::string> needs;
    std::string want;  // standard error
  } cases[] = {
      // First: the switch, once set, stays set for the rest of the process.
      {"no switch", false, "kestrim-no-such-speech", {}, ""},
      {"recorder", true, "", {}, ""},
      // One of the two is enough: sh is on every PATH.
      {"second of two there", true, "", {"kestrim-no-such-engine", "sh"}, ""},
      {"no command",
       true,
       "kestrim-no-such-speech",
       {},
       "kestrim: cannot speak: no speech command kestrim-no-such-speech found\n"},
      {"engine missing",
       true,
       "",
       {"kestrim-no-such-engine"},
       "kestrim: cannot speak: the speech command needs kestrim-no-such-engine, which is not "
       "installed\n"},
      {"both engines missing",
       true,
       "",
       {"kestrim-no-such-engine", "kestrim-no-such-service"},
       "kestrim: cannot speak: the speech command needs kestrim-no-such-engine or "
       "kestrim-no-such-service, and neither is installed\n"},
  };
  const std::string advice = "Install kestrim-no-such-engine.";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestDir dir;
    SpeechRecorder recorder{dir.path};
    headless::set_run_commands(true);
    choose_command("read", c.chosen.empty() ? dir.path + "/bin/read" : c.chosen, c.needs, advice);
    headless::keys("Q");
    headless::keys("BYE\r");
    testing::internal::CaptureStderr();
    const int code =
        run_program(c.speech_switch ? std::vector<std::string>{"-S"} : std::vector<std::string>{});
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.want);
    EXPECT_EQ(code, 1);
    const std::vector<std::string>& boxes = headless::message_boxes();
    if (c.want.empty()) {
      EXPECT_TRUE(boxes.empty()) << testing::PrintToString(boxes);
    } else {
      const std::string why = c.want.substr(23, c.want.size() - 24);
      ASSERT_EQ(boxes.size(), 1u);
      // The box is given the text whole, in its paragraphs, and breaks the
      // lines itself at its own width.
      EXPECT_EQ(boxes[0], "KESTRIM: KESTRIM cannot speak: " + why + ".\n\n" + advice +
                              "\n\nKESTRIM goes on without speech.");
    }
    EXPECT_EQ(win_table[SPEAKER].state, c.speech_switch ? 1 : 0) << "lit with -S, as ever";
    if (c.name == std::string("engine missing")) {
      EXPECT_EQ(recorder.said().size(), 7u) << "the command found is still run";
    }
  }
}

// The browser's page and the headless machine carry out the speech command
// themselves: nothing need be found on PATH, and nothing is said about it.
TEST(SpeechCheck, ACommandTheBackendServesNeedsNothingOnPath) {
  TestDir dir;
  choose_command("read", "kestrim-no-such-speech", {"kestrim-no-such-engine"});
  const CommandCheck check = check_command("read");
  EXPECT_FALSE(check.path.empty());
  EXPECT_TRUE(check.missing.empty());
  headless::keys("Q");
  headless::keys("BYE\r");
  testing::internal::CaptureStderr();
  EXPECT_EQ(run_program({"-S"}), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(headless::message_boxes().empty());
  EXPECT_FALSE(headless::commands().empty()) << "the greeting went to the machine's own speech";
}

}  // namespace
