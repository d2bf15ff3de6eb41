// The help dialog on the headless machine: keys and the mouse move between a
// page's references, follow them, go back, switch to the general page and
// leave, with the screen under the panel put back.
#include "input/help_dialog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <ostream>
#include <string>

#include "common/key_codes.h"
#include "common/settings.h"
#include "help/help_file.h"
#include "input/keyboard.h"
#include "input/line_input.h"
#include "platform/backend.h"
#include "platform/backend/headless/headless.h"
#include "platform/mouse_driver.h"
#include "platform/platform.h"
#include "support/golden.h"
#include "support/help_fixture.h"
#include "ui/window_table.h"

namespace {

// A page with a box of three cells for each label, one line each.
std::vector<std::string> page(const std::string& title, int boxes) {
  std::vector<std::string> lines = {title};
  for (int i = 0; i < boxes; ++i) lines.push_back(BOX3 + std::string(1, char('a' + i)));
  return lines;
}

const std::string LONG_PATH = "L" + std::string(17, 'A');  // 18 characters

std::string test_help_file() {
  return topic_bytes("C", page("Main", 4)) + topic_bytes("CA", page("Page CA", 0)) +
         topic_bytes("CB", page("Page CB", 1)) + topic_bytes("CC", page("Page CC", 0)) +
         topic_bytes("CD", page("Page CD", 2)) + topic_bytes("!", page("General", 0)) +
         topic_bytes("E", page("Eleven", 11)) + topic_bytes(LONG_PATH, page("Deep", 1));
}

void send(std::initializer_list<unsigned> events) {
  for (unsigned e : events) {
    if (e > 0xFF)
      headless::ext_key(static_cast<uint8_t>(e >> 8));
    else
      headless::key(static_cast<uint8_t>(e));
  }
}

// The first poll of the dialog takes the buttons as held; mouse items come
// after a moment, as a user's hand would.
void settle() { headless::wait_ms(20); }

// Mouse items one after another each land in a poll of their own.
void pointer_rests(int x, int y) {
  headless::mouse(x, y, 0);
  headless::wait_ms(20);
}

// A point strictly inside a slot, a few pixels from its top-left corner.
std::pair<int, int> inside(int slot) { return {win_table[slot].x + 3, win_table[slot].y + 3}; }

// A reference is lit when its white frame is on the screen.
bool lit(int slot) {
  const WindowRec& w = win_table[slot];
  if (w.width == 0) return false;
  return headless::pixel(w.x, w.y) == 15 && headless::pixel(w.x + w.width, w.y + w.height) == 15 &&
         headless::pixel(w.x + w.width, w.y) == 15;
}

// The one lit reference, 0 when none is, -1 when several are.
int lit_reference() {
  int found = 0;
  for (int s = 21; s <= 31; ++s) {
    if (!lit(s)) continue;
    if (found != 0) return -1;
    found = s;
  }
  return found;
}

class HelpDialogTest : public HelpScreenTest {
 protected:
  void SetUp() override {
    HelpScreenTest::SetUp();
    use_help_file(test_help_file());
    // As the main screen's HELP command runs it: the clock keeps to its seconds.
    help_open = -1;
  }
  // Runs the dialog until it leaves (kPieceReturned) or the script runs out.
  int run(const char* entry) {
    std::snprintf(path, sizeof path, "%s", entry);
    return run_piece([&] { help_dialog(path); });
  }
  char path[20] = {};
};

struct KeyCase {
  const char* name;
  const char* entry;
  std::vector<unsigned> keys;
  const char* path;   // shown when the script has run out
  const char* title;  // first line of the page shown
  int lit;            // the one lit reference (0: none)
  int refusals;       // beeps of 100 ms
  int general = 0;    // state of the General button
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class DialogKeys : public HelpDialogTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(DialogKeys, LeaveThePageAndSelectionExpected) {
  const KeyCase& c = GetParam();
  for (unsigned k : c.keys) send({k});
  ASSERT_EQ(run(c.entry), kPieceScriptExhausted);
  EXPECT_STREQ(path, c.path);
  EXPECT_STREQ(help_lines[0], c.title);
  EXPECT_EQ(lit_reference(), c.lit);
  EXPECT_EQ(tones_of(1000, 100), c.refusals);
  EXPECT_EQ(tones_of(1000, 10), 0) << "no page was missing";
  EXPECT_EQ(win_table[SLOT_HELP_GENERAL].state, c.general);
}

const unsigned R = KEY_RIGHT, L = KEY_LEFT, U = KEY_UP, D = KEY_DOWN, ENTER = KEY_ENTER,
               ESC = KEY_ESC, F1 = KEY_F1;

INSTANTIATE_TEST_SUITE_P(
    Cases, DialogKeys,
    ::testing::Values(
        KeyCase{"EntryShowsTheFirstReferenceLit", "C", {}, "C", "Main", 21, 0},
        KeyCase{"RightTwiceEnterFollowsTheThird", "C", {R, R, ENTER}, "CC", "Page CC", 0, 0},
        KeyCase{"EscReturnsWithTheFirstSelected", "C", {R, R, ENTER, ESC}, "C", "Main", 21, 0},
        KeyCase{"EscOnTheRootBeepsAndSelectsTheFirst", "C", {R, ESC}, "C", "Main", 21, 1},
        KeyCase{"RightStopsOnTheLastReference", "C", {R, R, R, R, R}, "C", "Main", 24, 0},
        KeyCase{"DownIsRight", "C", {D, D}, "C", "Main", 23, 0},
        KeyCase{"LeftStopsOnTheFirst", "C", {R, R, R, R, R, L, L, L, L, L}, "C", "Main", 21, 0},
        KeyCase{"UpIsLeft", "C", {R, R, U}, "C", "Main", 22, 0},
        KeyCase{"SpaceFollows", "C", {R, ' '}, "CB", "Page CB", 21, 0},
        KeyCase{"EnterWithoutReferencesBeeps", "C", {ENTER, ENTER}, "CA", "Page CA", 0, 1},
        KeyCase{"F1ShowsTheGeneralPage", "C", {R, ENTER, F1}, "!", "General", 0, 0, 1},
        KeyCase{"F1AgainGoesBackToThePageBefore", "C", {R, ENTER, F1, F1}, "CB", "Page CB", 21, 0},
        KeyCase{"CtrlHomeIsF1", "C", {R, ENTER, KEY_CTRL_HOME}, "!", "General", 0, 0, 1},
        KeyCase{
            "EnterOnAGeneralPageWithoutReferencesBeeps", "C", {F1, ENTER}, "!", "General", 0, 1, 1},
        KeyCase{"GeneralTopicEnteredOnlyBeepsOnF1", "!", {F1, KEY_CTRL_HOME}, "!", "General", 0, 2},
        KeyCase{"ArrowsReachTheEleventhReference",
                "E",
                {R, R, R, R, R, R, R, R, R, R, R, R},
                "E",
                "Eleven",
                31,
                0},
        KeyCase{"OtherKeysDoNothing", "C", {R, 'a', KEY_F7, 0x4400, KEY_TAB}, "C", "Main", 22, 0}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

TEST_F(HelpDialogTest, F1TwiceThenXLeavesWithTheEntryPathAndTheButtonsReleased) {
  send({R, ENTER, F1, F1, 'X'});
  EXPECT_EQ(run("C"), kPieceReturned);
  EXPECT_STREQ(path, "C");
  EXPECT_EQ(win_table[SLOT_HELP_GENERAL].state, 0);
  EXPECT_EQ(win_table[SLOT_HELP_EXIT].state, 0);
}

TEST_F(HelpDialogTest, FollowingFromAnEighteenCharacterPathIsRefused) {
  const auto before = dir.read("help.hlp");
  send({ENTER});
  ASSERT_EQ(run(LONG_PATH.c_str()), kPieceScriptExhausted);
  EXPECT_EQ(std::string(path), LONG_PATH);
  EXPECT_STREQ(help_lines[0], "Deep");
  EXPECT_EQ(tones_of(1000, 100), 1);
  EXPECT_EQ(lit_reference(), 21);
  EXPECT_EQ(dir.read("help.hlp"), before);
}

TEST_F(HelpDialogTest, MissingPageIsShownBlankAndAppended) {
  use_help_file(topic_bytes("C", page("Main", 1)));
  send({ENTER});
  ASSERT_EQ(run("C"), kPieceScriptExhausted);
  EXPECT_STREQ(path, "CA");
  EXPECT_EQ(std::string(help_lines[0]), std::string(98, ' '));
  EXPECT_EQ(tones_of(1000, 10), 1);
  const auto file = dir.read("help.hlp");
  const std::string expected = topic_bytes("C", page("Main", 1)) + topic_bytes("CA");
  EXPECT_EQ(std::string(file.begin(), file.end()), expected);
}

TEST_F(HelpDialogTest, XAndExitLeaveAndPutTheScreenBack) {
  for (unsigned key : {unsigned('X'), unsigned('x')}) {
    const auto before = screen_pixels();
    send({R, ENTER, key});
    EXPECT_EQ(run("C"), kPieceReturned);
    EXPECT_STREQ(path, "C");
    // Only the clock's seconds, right of the panel, may have moved on.
    const auto after = screen_pixels();
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) {
        if (x >= 536 && x < 552 && y >= 304 && y < 320) continue;
        ASSERT_EQ(after[y * 640 + x], before[y * 640 + x]) << "at " << x << "," << y;
      }
    for (const char* name : {"$.TMP", "$$.TMP", "$$$.TMP", "$$$$.TMP"})
      EXPECT_FALSE(dir.exists(name)) << name;
  }
}

TEST_F(HelpDialogTest, PointerIsKeptInsideThePanelUntilTheDialogLeaves) {
  ASSERT_EQ(run("C"), kPieceScriptExhausted);
  const MouseRange open = mouse_driver_range();
  EXPECT_EQ(open.min_x, 116);
  EXPECT_EQ(open.max_x, 523);
  EXPECT_EQ(open.min_y, 88);
  EXPECT_EQ(open.max_y, 391);
  send({'X'});
  ASSERT_EQ(run("C"), kPieceReturned);
  const MouseRange closed = mouse_driver_range();
  EXPECT_EQ(closed.min_x, 1);
  EXPECT_EQ(closed.max_x, 629);
  EXPECT_EQ(closed.min_y, 1);
  EXPECT_EQ(closed.max_y, 459);
}

TEST_F(HelpDialogTest, LeftClickInTheTextAreaFollowsTheReferencePointedAtLast) {
  // The pointer passes over the third reference, then clicks far from it.
  ASSERT_EQ(run("C"), kPieceScriptExhausted);  // lays the hot spots out
  const auto [x, y] = inside(23);
  settle();
  pointer_rests(x, y);
  pointer_rests(300, 300);
  headless::click(480, 320);
  ASSERT_EQ(run("C"), kPieceScriptExhausted);
  EXPECT_STREQ(path, "CC");
  EXPECT_STREQ(help_lines[0], "Page CC");
}

TEST_F(HelpDialogTest, PointingAtAReferenceLightsItAndOnlyIt) {
  ASSERT_EQ(run("C"), kPieceScriptExhausted);  // lays the hot spots out
  pointer_rests(inside(22).first, inside(22).second);
  ASSERT_EQ(run("C"), kPieceScriptExhausted);
  EXPECT_EQ(lit_reference(), 22);
}

TEST_F(HelpDialogTest, TheEleventhReferenceIsNotSelectedByPointing) {
  ASSERT_EQ(run("E"), kPieceScriptExhausted);  // lays the hot spots out
  pointer_rests(inside(31).first, inside(31).second);
  ASSERT_EQ(run("E"), kPieceScriptExhausted);
  EXPECT_EQ(lit_reference(), 21);
  pointer_rests(inside(30).first, inside(30).second);
  ASSERT_EQ(run("E"), kPieceScriptExhausted);
  EXPECT_EQ(lit_reference(), 30);
}

TEST_F(HelpDialogTest, RightClickInTheTextAreaGoesBack) {
  send({R, ENTER});
  settle();
  headless::click(300, 200, 2);
  ASSERT_EQ(run("C"), kPieceScriptExhausted);
  EXPECT_STREQ(path, "C");
  EXPECT_EQ(lit_reference(), 21);
}

TEST_F(HelpDialogTest, RightClickOutsideTheTextAreaDoesNothing) {
  send({R, ENTER});
  settle();
  headless::click(300, 345, 2);  // the panel between the text area and the buttons
  headless::click(120, 200, 2);  // the panel's left border
  ASSERT_EQ(run("C"), kPieceScriptExhausted);
  EXPECT_STREQ(path, "CB");
  EXPECT_EQ(tones_of(1000, 100), 0);
}

TEST_F(HelpDialogTest, ButtonHeldWhenTheDialogOpensDoesNothing) {
  headless::mouse(200, 300, 1);
  ASSERT_EQ(run("C"), kPieceScriptExhausted);
  EXPECT_STREQ(path, "C");
  EXPECT_EQ(tones_of(1000, 100), 0);
}

TEST_F(HelpDialogTest, ButtonsOfThePanelGiveTheirKeys) {
  const auto [gx, gy] = inside(17);
  settle();
  headless::click(gx, gy);  // General
  ASSERT_EQ(run("C"), kPieceScriptExhausted);
  EXPECT_STREQ(path, "!");
  EXPECT_EQ(win_table[SLOT_HELP_GENERAL].state, 1);
}

TEST_F(HelpDialogTest, ReturnButtonGoesBack) {
  send({R, ENTER});
  const auto [rx, ry] = inside(18);
  settle();
  headless::click(rx, ry);
  ASSERT_EQ(run("C"), kPieceScriptExhausted);
  EXPECT_STREQ(path, "C");
  EXPECT_EQ(lit_reference(), 21);
}

TEST_F(HelpDialogTest, ExitButtonLeavesButItsCornerUnderTheMainExitRecordDoesNot) {
  // The main screen's EXIT record (465..575 x 370..395) covers the lower right
  // corner of the dialog's Exit button (416..471 x 352..379) and comes first.
  settle();
  headless::click(468, 376);
  ASSERT_EQ(run("C"), kPieceScriptExhausted);
  EXPECT_STREQ(path, "C");
  settle();
  headless::click(420, 360);
  EXPECT_EQ(run("C"), kPieceReturned);
}

TEST_F(HelpDialogTest, ClosingTheWindowLeavesTheDialogWithTheScreenPutBack) {
  const auto before = rect_pixels(115, 87, 414, 312);
  platform_request_quit();
  EXPECT_EQ(run("C"), kPieceReturned);
  platform_clear_quit();
  EXPECT_EQ(rect_pixels(115, 87, 414, 312), before);
  EXPECT_FALSE(dir.exists("$.TMP"));
}

// The shipped pages, as the main screen's HELP shows them.
class ShippedHelpDialog : public HelpScreenTest {
 protected:
  void SetUp() override {
    HelpScreenTest::SetUp();
    help_open = -1;
  }
};

TEST_F(ShippedHelpDialog, MainScreenPage) {
  char path[20] = "C";
  ASSERT_EQ(run_piece([&] { help_dialog(path); }), kPieceScriptExhausted);
  EXPECT_TRUE(matches_golden_rect("help_dialog_main", 115, 87, 414, 312));
}

TEST_F(ShippedHelpDialog, GeneralPage) {
  char path[20] = "C";
  send({F1});
  ASSERT_EQ(run_piece([&] { help_dialog(path); }), kPieceScriptExhausted);
  EXPECT_TRUE(matches_golden_rect("help_dialog_general", 115, 87, 414, 312));
}

// The references told to a reader as "number count line column words",
// from the n-th telling on.
std::vector<std::string> told(size_t from = 0) {
  std::vector<std::string> out;
  for (const headless::Shown& s : headless::shown_texts())
    if (s.kind == ShownText::HELP_REFERENCE) out.push_back(s.text);
  return out.size() > from ? std::vector<std::string>(out.begin() + from, out.end())
                           : std::vector<std::string>{};
}

TEST_F(HelpDialogTest, TheReferenceSelectedIsToldAsThePointerMovesItAndNotAgainWhileItRests) {
  ASSERT_EQ(run("C"), kPieceScriptExhausted);  // lays the hot spots out
  const size_t before = told().size();
  settle();
  pointer_rests(inside(22).first, inside(22).second);
  pointer_rests(inside(22).first + 1, inside(22).second);
  pointer_rests(inside(24).first, inside(24).second);
  ASSERT_EQ(run("C"), kPieceScriptExhausted);
  // Each page's own lines: the title, then one reference a line.
  EXPECT_EQ(told(before + 1), (std::vector<std::string>{"2 4 2 0 b", "4 4 4 0 d"}));
}

struct ToldCase {
  const char* name;
  std::vector<std::string> boxes;  // the page's lines after its title
  std::vector<unsigned> keys;
  std::vector<std::string> told;
};

void PrintTo(const ToldCase& c, std::ostream* os) { *os << c.name; }

class ToldReferences : public HelpDialogTest, public ::testing::WithParamInterface<ToldCase> {};

TEST_P(ToldReferences, AsTheKeysMoveTheSelection) {
  const ToldCase& c = GetParam();
  std::vector<std::string> lines = {"Title"};
  lines.insert(lines.end(), c.boxes.begin(), c.boxes.end());
  use_help_file(topic_bytes("C", lines) + topic_bytes("CA", page("Page CA", 2)));
  for (unsigned k : c.keys) send({k});
  ASSERT_EQ(run("C"), kPieceScriptExhausted);
  EXPECT_EQ(told(), c.told);
}

// The eleventh reference stands for every one after it: what Enter follows.
std::vector<std::string> twelve_boxes() {
  std::string line;
  for (char c = 'a'; c <= 'l'; ++c) line += BOX3 + std::string(1, c);
  return {line};
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ToldReferences,
    ::testing::Values(ToldCase{"TheFirstWithThePageThenEachArrowEvenAtTheEnds",
                               {BOX3 + "a", BOX3 + "b"},
                               {U, R, R, L},
                               {"1 2 1 0 a", "1 2 1 0 a", "2 2 2 0 b", "2 2 2 0 b", "1 2 1 0 a"}},
                      ToldCase{"WordsWithoutTheBlanksAroundThemWhereTheyStand",
                               {"", "  see " + BOX20 + " two words ", "\t" + BOX3 + "x"},
                               {R},
                               {"1 2 1 7 two words", "2 2 2 1 x"}},
                      ToldCase{
                          "OnlyWhatStandsInTheBox", {BOX3 + "x          tail"}, {}, {"1 1 1 0 x"}},
                      ToldCase{"AFollowedPageTellsItsOwnFirst",
                               {BOX3 + "a"},
                               {ENTER, R},
                               {"1 1 1 0 a", "1 2 1 0 a", "2 2 2 0 b"}},
                      ToldCase{"NoneOnAPageWithout", {"no boxes"}, {R, D}, {}},
                      ToldCase{"TheEleventhForAllAfterIt",
                               twelve_boxes(),
                               {R, R, R, R, R, R, R, R, R, R, R},
                               {"1 11 1 0 a", "2 11 1 1 b", "3 11 1 2 c", "4 11 1 3 d",
                                "5 11 1 4 e", "6 11 1 5 f", "7 11 1 6 g", "8 11 1 7 h",
                                "9 11 1 8 i", "10 11 1 9 j", "11 11 1 10 k", "11 11 1 10 k"}}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

// The main screen's HELP command: F1 or a click on the HELP button while a
// line is typed opens the viewer on the main-screen page.
class MainScreenHelp : public HelpScreenTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(MainScreenHelp, OpensTheMainPageAndGoesOnWaitingAfterX) {
  const std::string how = GetParam();
  if (how == "F1") {
    send({F1});
  } else {
    settle();
    headless::click(win_table[SLOT_HELP_BUTTON].x + 5, win_table[SLOT_HELP_BUTTON].y + 5);
  }
  send({'X', 'a'});
  uint16_t key = 0;
  uint8_t c = 0;
  ASSERT_EQ(run_piece([&] { c = wait_key(&key); }), kPieceReturned);
  EXPECT_EQ(c, 'a');
  EXPECT_STREQ(help_lines[0], "\xF9The main screen");
  EXPECT_EQ(help_open, 0);
  EXPECT_EQ(win_table[SLOT_HELP_BUTTON].state, 0) << "HELP is released";
  EXPECT_FALSE(dir.exists("$.TMP"));
}

INSTANTIATE_TEST_SUITE_P(Ways, MainScreenHelp, ::testing::Values("F1", "HelpButton"),
                         [](const auto& case_info) { return std::string(case_info.param); });

}  // namespace
