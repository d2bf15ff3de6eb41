// The line editor, the command keys served while it waits, and the mouse
// hit test of the main screen.
#include "input/line_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/key_codes.h"
#include "common/settings.h"
#include "engine/learned_files.h"
#include "input/keyboard.h"
#include "main_screen_fixture.h"
#include "platform/backend.h"
#include "platform/bgi.h"
#include "platform/platform.h"
#include "shell/shell.h"
#include "ui/window_table.h"

namespace {

using LineInputTest = MainScreenTest;

struct EditCase {
  int16_t window;
  std::string typed;
  std::string text;     // the line afterwards
  std::string results;  // what each step returned, 0 written as '0'
};

std::string run_steps(char* text, int16_t window, size_t steps) {
  std::string results;
  for (size_t i = 0; i < steps; ++i) {
    uint16_t key = 0;
    uint8_t c = line_input_step(text, &key, window);
    results += c ? static_cast<char>(c) : '0';
  }
  return results;
}

TEST_F(LineInputTest, FilterAndVowelRule) {
  const EditCase cases[] = {
      {6, "hello", "HeLLo", "HeLLo"},
      {6, "HELLO", "HELLO", "HELLO"},
      {7, "aeiouAEIOU", "aeiouAEIOU", "aeiouAEIOU"},
      {6, "x'y,z/w\\v q", "X'Y,Z/W\\V Q", "X'Y,Z/W\\V Q"},
      {6, "a1.?!-b", "aB", "a00000B"},
      {7, "9\tc", "C", "00C"},
      {6, "\xE9\x84", "", "00"},                // codes 128..255 are no letters
      {9, "abc 123?", "abc 123?", "abc 123?"},  // the help-line box takes keys as typed
      {9, "\xE9x\t", "x", "\xE9x\t"},           // returned but never appended
      {6, "\b\r\x1b", "", "\b\r\x1b"},          // editing keys on an empty line
      {6, "ab\bc", "aC", "aB\bC"},
  };
  for (const EditCase& c : cases) {
    headless::keys(c.typed);
    char text[128] = "";
    EXPECT_EQ(run_steps(text, c.window, c.typed.size()), c.results) << c.typed;
    EXPECT_EQ(std::string(text), c.text) << c.typed;
  }
}

TEST_F(LineInputTest, EnterAndEscLeaveTheTextToTheCaller) {
  char text[64] = "KEEP";
  headless::keys("\r\x1b");
  EXPECT_EQ(run_steps(text, 6, 2), "\r\x1b");
  EXPECT_STREQ(text, "KEEP");
}

TEST_F(LineInputTest, F3WhileTypingSavesAndTheStepWaitsOn) {
  char text[64] = "";
  script_events({'a', 'b', KEY_F3, 'c'});
  EXPECT_EQ(run_steps(text, 6, 3), "aBC");
  EXPECT_STREQ(text, "aBC");
  EXPECT_TRUE(dir.exists("KESTRIM.m0"));
  EXPECT_TRUE(dir.exists("KESTRIM.ch"));
  EXPECT_EQ(win_table[SLOT_SAVE_BUTTON].state, 0) << "SAVE is unlit again";
}

TEST_F(LineInputTest, F4TurnsTheSpeakerOverOnlyWithTheSwitch) {
  char text[64] = "";
  sound_switch = 0;
  script_events({KEY_F4, 'a'});
  run_steps(text, 6, 1);
  EXPECT_EQ(win_table[SLOT_SPEAKER_BUTTON].state, 0);

  sound_switch = 1;
  script_events({KEY_F4, 'b'});
  run_steps(text, 6, 1);
  EXPECT_EQ(win_table[SLOT_SPEAKER_BUTTON].state, 1);
  script_events({KEY_F4, 'c'});
  run_steps(text, 6, 1);
  EXPECT_EQ(win_table[SLOT_SPEAKER_BUTTON].state, 0);
  EXPECT_STREQ(text, "aBC");
}

TEST_F(LineInputTest, WordAndLookAreHandedToTheCaller) {
  char text[64] = "HI";
  Point word = inside(4);
  headless::click(word.x, word.y);
  uint16_t key = 0;
  EXPECT_EQ(line_input_step(text, &key, 6), 0);
  EXPECT_EQ(key, KEY_F2);

  script_events({KEY_F6});
  EXPECT_EQ(line_input_step(text, &key, 9), 0);
  EXPECT_EQ(key, KEY_F6);
  EXPECT_STREQ(text, "HI");
}

TEST_F(LineInputTest, AHeldPressGivesTheButtonOnceAndSlidingGivesNothing) {
  Point word = inside(4), look = inside(8);
  headless::mouse(word.x, word.y, 1);
  headless::wait_ms(300);
  headless::mouse(look.x, look.y, 1);
  headless::wait_ms(300);
  headless::mouse(look.x, look.y, 0);
  headless::key('a');
  uint16_t key = 0;
  EXPECT_EQ(wait_key(&key), 0);
  EXPECT_EQ(key, KEY_F2);
  EXPECT_EQ(wait_key(&key), 'a');
  EXPECT_EQ(key, 'a');
}

// One idle poll of the line editor's wait.
uint8_t poll_once(uint16_t* key) {
  uint8_t c = poll_key(key);
  if (c == 0 && *key == 0) c = mouse_hit_test(key);
  return c;
}

TEST_F(LineInputTest, RightButtonClearsTheConversationOrGivesEsc) {
  struct Case {
    Point at;
    uint8_t result;
    bool clears_conversation;
  };
  const Case cases[] = {
      {{560, 150}, 0, true},    // the conversation window, outside the help panel
      {{300, 150}, 27, true},   // the conversation window inside the help panel
      {{560, 240}, 27, false},  // the input window
      {{150, 100}, 27, false},  // the help panel alone, never drawn on the main screen
      {{160, 60}, 0, false},    // bare background
      // Driver x 199 is the program's 200, the conversation window's left edge:
      // not inside it, only inside the panel.
      {{199, 150}, 27, false},
  };
  for (const Case& c : cases) {
    setviewport(0, 0, 639, 479, 1);
    putpixel(560, 150, 14);
    putpixel(300, 150, 14);
    headless::mouse(c.at.x, c.at.y, 2);
    uint16_t key = 0xFFFF;
    EXPECT_EQ(poll_once(&key), c.result) << c.at.x << "," << c.at.y;
    EXPECT_EQ(key, c.result) << c.at.x << "," << c.at.y;
    EXPECT_EQ(headless::pixel(560, 150) != 14, c.clears_conversation) << c.at.x << "," << c.at.y;
  }
}

TEST_F(LineInputTest, ALeftPressHitsOnlyTheStrictInsideOfAButton) {
  // Program positions count from 1: the driver reports one less.
  const WindowRec word = win_table[SLOT_WORD_BUTTON];
  const int16_t mid_x = word.x + word.width / 2, mid_y = word.y + word.height / 2;
  const struct {
    const char* where;
    int16_t x, y;
    bool hits;
  } cases[] = {
      {"first inside on the left", static_cast<int16_t>(word.x + 1), mid_y, true},
      {"left edge", word.x, mid_y, false},
      {"last inside on the right", static_cast<int16_t>(word.x + word.width - 1), mid_y, true},
      {"right edge", static_cast<int16_t>(word.x + word.width), mid_y, false},
      {"first inside at the top", mid_x, static_cast<int16_t>(word.y + 1), true},
      {"top edge", mid_x, word.y, false},
      {"last inside at the bottom", mid_x, static_cast<int16_t>(word.y + word.height - 1), true},
      {"bottom edge", mid_x, static_cast<int16_t>(word.y + word.height), false},
  };
  for (const auto& c : cases) {
    headless::mouse(c.x - 1, c.y - 1, 1);
    uint16_t key = 0;
    poll_once(&key);
    EXPECT_EQ(key, c.hits ? KEY_F2 : 0) << c.where;
    headless::mouse(c.x - 1, c.y - 1, 0);
    poll_once(&key);
  }
}

TEST_F(LineInputTest, HeldRightButtonClearsTheConversationOnEveryPoll) {
  headless::mouse(560, 150, 2);
  for (int poll = 0; poll < 3; ++poll) {
    setviewport(0, 0, 639, 479, 1);
    putpixel(560, 150, 14);
    uint16_t key = 0;
    EXPECT_EQ(poll_once(&key), 0);
    EXPECT_NE(headless::pixel(560, 150), 14) << "poll " << poll;
  }
}

TEST_F(LineInputTest, HelpDialogButtonsTakePartInTheHitTest) {
  // General, Return and Exit of the help dialog, pressed fresh each time.
  const std::vector<std::pair<Point, uint16_t>> presses = {
      {{280, 356}, KEY_F1}, {{130, 356}, KEY_HELP_RETURN}, {{418, 356}, KEY_HELP_EXIT}};
  for (const auto& [at, code] : presses) {
    headless::mouse(at.x, at.y, 1);
    uint16_t key = 0;
    poll_once(&key);
    EXPECT_EQ(key, code);
    headless::mouse(at.x, at.y, 0);
    poll_once(&key);
    EXPECT_EQ(key, 0);
  }
}

TEST_F(LineInputTest, ReturnAndExitOfTheHiddenHelpDialogAreSwallowed) {
  headless::click(130, 356);
  headless::click(418, 356);
  headless::key('b');
  uint16_t key = 0;
  EXPECT_EQ(wait_key(&key), 'b');
}

TEST_F(LineInputTest, F1OpensTheHelpDialogWithTheHelpButtonLit) {
  // The help dialog takes the x; the wait goes on to the b.
  script_events({KEY_F1, 'x', 'b'});
  uint16_t key = 0;
  EXPECT_EQ(wait_key(&key), 'b');
  EXPECT_EQ(help_open, 0);
  EXPECT_EQ(win_table[SLOT_HELP_BUTTON].state, 0);
}

TEST_F(LineInputTest, ALeftPressOnTheSmallBoxEndsTheProgram) {
  Point box = inside(14);
  headless::mouse(box.x, box.y, 1);
  uint16_t key = 0;
  try {
    wait_key(&key);
    FAIL() << "the program went on";
  } catch (const headless::ProgramExit& e) {
    EXPECT_EQ(e.code, 1);
  }
  EXPECT_TRUE(dir.exists("KESTRIM.m0"));
}

// The backend's idle wait, counted on its way through.
int idle_waits = 0;
Backend counting_backend;
void (*headless_idle_wait)(int) = nullptr;
void counting_idle_wait(int ms) {
  ++idle_waits;
  headless_idle_wait(ms);
}

TEST_F(LineInputTest, WaitingForAKeyRestsTheProcessAndTheClockRuns) {
  idle_waits = 0;
  counting_backend = platform_backend();
  headless_idle_wait = counting_backend.idle_wait;
  counting_backend.idle_wait = counting_idle_wait;
  platform_use_backend(&counting_backend);
  headless::set_idle_step_ms(10);
  autosave_ticks = 0;

  headless::wait_ms(3000);
  headless::key('a');
  uint16_t key = 0;
  EXPECT_EQ(wait_key(&key), 'a');
  // Three seconds of idle steps of 10 ms: nearly every poll rested.
  EXPECT_GE(idle_waits, 150);
  EXPECT_LE(idle_waits, 310);
  EXPECT_GE(autosave_ticks, 2) << "the clock box went on refreshing";
}

}  // namespace
