// The welcome: the star field and its twinkling, the greeting, the key that
// ends it, the introduction and what is spoken; in whole runs, that it opens
// every run and that a left press held on the title bar plays it again.
//
// The twinkling waits 700 ms after each star it draws; on the headless
// machine those waits run on the virtual clock, and with nothing scripted
// the machine gives up (ScriptExhausted) once a set amount of waiting has
// passed. A test stops the welcome at a chosen moment of the twinkling that
// way and looks at the screen as it stood then.
#include "shell/welcome.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/settings.h"
#include "platform/backend.h"
#include "platform/backend/headless/headless.h"
#include "platform/bgi.h"
#include "platform/console.h"
#include "shell/shell.h"
#include "support/test_env.h"
#include "ui/main_screen.h"
#include "ui/text_output.h"
#include "ui/window_render.h"
#include "ui/window_table.h"

namespace {

constexpr int CONVERSATION = 1;
constexpr int SPEAKER = 10;

const char* const kGreeting =
    "\rWELCOME TO VELUNDRA!\r\r   TALK WITH KESTRIM.\r\r   WISH YOU GOOD LUCK!\r";

// The main screen as start-up leaves it, speaker off, on a fresh machine.
void fresh_screen() {
  headless::install();
  char program[] = "kestrim";
  char* argv[] = {program, nullptr};
  parse_command_line(1, argv);
  int driver = VGA, mode = VGAHI;
  initgraph(&driver, &mode, "");
  max_x = static_cast<int16_t>(getmaxx());
  max_y = static_cast<int16_t>(getmaxy());
  init_window_table();
  draw_main_screen();
}

struct Welcome : ::testing::Test {
  TestDir dir;
  void SetUp() override { fresh_screen(); }
  void TearDown() override { closegraph(); }
};

// Screen position of a point of the conversation window's inner viewport.
std::pair<int, int> on_screen(int x, int y) {
  const WindowRec& w = win_table[CONVERSATION];
  return {w.x + w.margin + x, w.y + w.margin + y};
}

uint8_t star(int x, int y) {
  const auto [sx, sy] = on_screen(x, y);
  return headless::pixel(sx, sy);
}

// The inner viewport of the conversation window, pixel by pixel.
std::vector<uint8_t> conversation_pixels() {
  const WindowRec& w = win_table[CONVERSATION];
  std::vector<uint8_t> out;
  for (int y = 0; y <= w.height - 2 * w.margin; ++y)
    for (int x = 0; x <= w.width - 2 * w.margin; ++x) out.push_back(star(x, y));
  return out;
}

std::vector<uint8_t> log_pixels() {
  std::vector<uint8_t> out;
  for (int y = log_window.y; y <= log_window.y + log_window.height; ++y)
    for (int x = log_window.x; x <= log_window.x + log_window.width; ++x)
      out.push_back(headless::pixel(x, y));
  return out;
}

// Runs the welcome until it has waited waited_ms of virtual time with
// nothing scripted.
void stop_welcome_after(uint64_t waited_ms) {
  headless::set_idle_limit_ms(waited_ms);
  ASSERT_EQ(run_piece(welcome), kPieceScriptExhausted);
}

// Virtual time a whole welcome takes when no key ends it.
uint64_t whole_welcome_ms() {
  fresh_screen();
  EXPECT_EQ(run_piece(welcome), kPieceReturned);
  return headless::now_ms();
}

std::set<size_t> lit(const std::vector<uint8_t>& pixels) {
  std::set<size_t> out;
  for (size_t i = 0; i < pixels.size(); ++i)
    if (pixels[i] == 7) out.insert(i);
  return out;
}

size_t common(const std::set<size_t>& a, const std::set<size_t>& b) {
  size_t n = 0;
  for (size_t i : a) n += b.count(i);
  return n;
}

// The first five positions of the seed 1958 in the 420 x 146 window: four
// left dark by the first pass and lit by the second, and one star of the
// first pass that the second flashes white and puts out.
TEST_F(Welcome, TheFirstStarsComeOutAndTheFifthFlashesAndGoesOut) {
  ASSERT_EQ(win_table[CONVERSATION].width, 420);
  ASSERT_EQ(win_table[CONVERSATION].height, 146);
  const int at[5][2] = {{290, 18}, {113, 55}, {130, 70}, {142, 15}, {380, 123}};
  const struct {
    uint64_t waited_ms;  // 700 per star, 60 for the white flash, 1 per poll
    const char* moment;
    uint8_t colours[5];
    uint8_t fifth_diagonals;
    uint64_t shown;  // pictures presented: every change the twinkling makes is seen
  } moments[] = {
      {100, "first star of the second pass", {7, 0, 0, 0, 7}, 0, 1},
      {2835, "white flash of the fifth", {7, 7, 7, 7, 15}, 15, 5},
      {3200, "after the fifth", {7, 7, 7, 7, 0}, 0, 6},
  };
  for (const auto& m : moments) {
    SCOPED_TRACE(m.moment);
    fresh_screen();
    const uint64_t shown_before = headless::present_count();
    stop_welcome_after(m.waited_ms);
    EXPECT_EQ(headless::present_count() - shown_before, m.shown);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(star(at[i][0], at[i][1]), m.colours[i]) << "star " << i;
    const int x = at[4][0], y = at[4][1];
    for (auto [dx, dy] : {std::pair{-1, -1}, {1, -1}, {-1, 1}, {1, 1}})
      EXPECT_EQ(star(x + dx, y + dy), m.fifth_diagonals) << dx << "," << dy;
    for (auto [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}})
      EXPECT_EQ(star(x + dx, y + dy), 0) << "beside the fifth " << dx << "," << dy;
  }
  size_t red = 0;
  for (uint8_t c : conversation_pixels()) red += c == 4;
  EXPECT_GT(red, 500u) << "the greeting is written in red over the stars";
}

// The second pass puts out the first pass's stars and lights its dark places:
// only where two positions meet does a pixel keep its colour.
TEST_F(Welcome, BothPassesVisitTheSamePositions) {
  const uint64_t whole = whole_welcome_ms();
  EXPECT_GT(whole, 400u * 0.9 * 700) << "most positions are drawn and waited on";

  fresh_screen();
  stop_welcome_after(100);
  const std::set<size_t> first = lit(conversation_pixels());

  fresh_screen();
  stop_welcome_after(whole - 350);  // in the wait after the last position
  const std::set<size_t> second = lit(conversation_pixels());

  EXPECT_GT(first.size(), 150u);
  EXPECT_GT(second.size(), 150u);
  EXPECT_LE(common(first, second), 5u) << "of " << first.size() << " stars of the first pass";
}

TEST_F(Welcome, AReplayDrawsTheSameField) {
  stop_welcome_after(100);
  const std::vector<uint8_t> first = conversation_pixels();

  fresh_screen();
  headless::keys("Q");
  welcome();
  // A reply in the window and the generator moved on, as before a replay.
  print_in_window("ABC.", win_table[CONVERSATION], PRINT_REPLY, 0, 5);
  stop_welcome_after(100);
  EXPECT_EQ(conversation_pixels(), first);
}

// With the window filled in the guard colour, only the greeting's red gives
// the stars anything to change, and every pixel of colour 9 stays as it is,
// beside a flashing star too.
TEST_F(Welcome, PixelsOfTheGuardColourAreNeverChanged) {
  win_table[CONVERSATION].fill_color = 9;
  clear_window(win_table[CONVERSATION]);
  print_in_window(kGreeting, win_table[CONVERSATION], PRINT_GREETING, 0, 5);
  const std::vector<uint8_t> greeting = conversation_pixels();

  fresh_screen();
  win_table[CONVERSATION].fill_color = 9;
  const uint64_t whole = [] {
    EXPECT_EQ(run_piece(welcome), kPieceReturned);
    return headless::now_ms();
  }();
  EXPECT_GT(whole, 10u * 700) << "stars fall on the greeting";

  fresh_screen();
  win_table[CONVERSATION].fill_color = 9;
  stop_welcome_after(whole - 350);
  const std::vector<uint8_t> twinkled = conversation_pixels();
  ASSERT_EQ(twinkled.size(), greeting.size());
  size_t changed = 0;
  for (size_t i = 0; i < greeting.size(); ++i) {
    if (greeting[i] == 9) {
      EXPECT_EQ(twinkled[i], 9) << "pixel " << i;
    }
    changed += twinkled[i] != greeting[i];
  }
  EXPECT_GT(changed, 0u);
}

TEST_F(Welcome, SparklePaintsTheStarAndItsDiagonalsSparingTheGuard) {
  setviewport(0, 0, 639, 479, 1);
  for (auto [x, y] : {std::pair{100, 100}, {101, 99}, {100, 99}}) putpixel(x, y, 9);
  const uint64_t before = headless::now_ms();
  sparkle(100, 100, 15, 9, 60);
  EXPECT_EQ(headless::now_ms() - before, 60u);
  EXPECT_EQ(headless::pixel(100, 100), 15) << "the star itself is the caller's to guard";
  EXPECT_EQ(headless::pixel(101, 99), 9);
  EXPECT_EQ(headless::pixel(100, 99), 9) << "not a diagonal";
  for (auto [x, y] : {std::pair{99, 99}, {99, 101}, {101, 101}})
    EXPECT_EQ(headless::pixel(x, y), 15);
}

// A key ends the twinkling once the star being drawn has had its wait, and
// is gone afterwards; a click does not end it.
TEST_F(Welcome, AKeyEndsTheTwinklingAndIsTakenAway) {
  const struct {
    const char* events;
    void (*script)();
    uint64_t from_ms, before_ms;
  } cases[] = {
      {"a key pressed before", [] { headless::keys("Q"); }, 700, 1400},
      {"a function key pressed before", [] { headless::ext_key(0x3E); }, 700, 1400},
      {"a key after five seconds",
       [] {
         headless::wait_ms(5000);
         headless::keys("Q");
       },
       5000, 7000},
      {"a click, then a key after three seconds",
       [] {
         headless::click(300, 100);
         headless::wait_ms(3000);
         headless::keys("Q");
       },
       3000, 6500},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.events);
    fresh_screen();
    c.script();
    ASSERT_EQ(run_piece(welcome), kPieceReturned);
    EXPECT_GE(headless::now_ms(), c.from_ms);
    EXPECT_LT(headless::now_ms(), c.before_ms);
    EXPECT_TRUE(headless::script_empty());
    EXPECT_FALSE(console_key_waiting());
  }
}

// The introduction starts on a cleared log: what the log shows afterwards is
// exactly the three lines posted there. With the speaker off all is shown and
// nothing is spoken.
TEST_F(Welcome, TheIntroductionFollowsTheClearedPromptAndIsShownUnspoken) {
  headless::keys("Q");
  welcome();
  EXPECT_TRUE(headless::commands().empty());
  for (uint8_t c : conversation_pixels()) ASSERT_EQ(c, 0) << "the window is left empty";
  const std::vector<uint8_t> shown = log_pixels();

  system_message("");
  for (const char* line : {"My name is KESTRIM", "I want to talk with You", "Input Your questions"})
    system_message(line);
  EXPECT_EQ(shown, log_pixels());
}

TEST_F(Welcome, WithTheSpeakerOnEveryPhraseIsSpokenInOrder) {
  win_table[SPEAKER].state = 1;
  headless::keys("Q");
  welcome();
  std::vector<std::string> said;
  for (const auto& c : headless::commands()) said.push_back(c.program + ":" + c.argument);
  EXPECT_EQ(said, (std::vector<std::string>{
                      "read:Hello.          Welcome   to    Velundra.",
                      "read:press any key  to continue.",
                      "read:My name is  kestrim",
                      "read:i want to  talk with  you",
                      "read:input  your  questions",
                  }));
}

// The welcome in whole runs on the headless machine: it opens every run, and a
// left press held on the title bar plays it again while a question is typed.

constexpr int TITLE_BAR = 2;
// The greeting as the speech command is given it.
const char* const kSpokenGreeting = "Hello.          Welcome   to    Velundra.";

// Each key that ends a welcome is dropped: were either Q typed, the question
// would not begin with BYE and the run would not end.
TEST(WelcomeRun, APressHeldOnTheTitleBarPlaysTheWelcomeAgain) {
  TestDir dir;
  init_window_table();  // where the title bar lies, as start-up will fill it
  const WindowRec bar = win_table[TITLE_BAR];
  const int x = bar.x + bar.width / 2, y = bar.y + bar.height / 2;
  headless::keys("Q");
  headless::mouse(x, y, 1);
  headless::keys("Q");
  headless::mouse(x, y, 0);
  headless::keys("BYE\r");

  EXPECT_EQ(run_program({"-S"}), 1);
  std::vector<std::string> said;
  for (const auto& c : headless::commands()) said.push_back(c.argument);
  ASSERT_EQ(said.size(), 12u) << testing::PrintToString(said);
  EXPECT_EQ(said[0], kSpokenGreeting);
  EXPECT_EQ(said[5], kSpokenGreeting) << "played again, whole";
  EXPECT_EQ(said[9], "input  your  questions");
}

}  // namespace
