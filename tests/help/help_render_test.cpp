// Help pages on the screen: colour codes, shadows, tabs and reference boxes,
// each box registered as a hot spot in slots 21..31.
#include "help/help_render.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <ostream>
#include <string>

#include "help/help_file.h"
#include "help/hotspots.h"
#include "platform/bgi.h"
#include "support/help_fixture.h"
#include "support/screen_count.h"
#include "ui/draw.h"
#include "ui/window_render.h"
#include "ui/window_table.h"

namespace {

// The text area's inner rectangle, where a page is drawn.
constexpr int AREA_X = 130, AREA_Y = 102, AREA_W = 381, AREA_H = 232;

// Tests compare two pictures of the text area, one drawn by draw_help_line and one built from
// plain drawing calls. SetUp empties the lines and hot spot slots, so nothing from the start shows
// up in them.
class HelpRenderTest : public HelpScreenTest {
 protected:
  void SetUp() override {
    HelpScreenTest::SetUp();
    for (auto& line : help_lines) line[0] = '\0';
    reset_help_hotspots();
  }
  void set_line(int i, const std::string& bytes) {
    // The check keeps the copy, with its closing zero, inside the line's buffer. A failed ASSERT
    // leaves this helper alone; the test itself goes on.
    ASSERT_LT(bytes.size(), sizeof help_lines[i]);
    std::memcpy(help_lines[i], bytes.c_str(), bytes.size() + 1);
  }
  // The text area after line i was drawn on a cleared area.
  std::vector<uint8_t> drawn(int i) {
    clear_window(win_table[SLOT_HELP_TEXT]);
    draw_help_line(static_cast<int16_t>(i));
    return rect_pixels(AREA_X, AREA_Y, AREA_W, AREA_H);
  }
  // The text area after draw ran in a cleared area with the given style.
  std::vector<uint8_t> expected(int16_t style, const std::function<void()>& draw) {
    // Clears the area just as drawn does, so both pictures start from the same background and
    // differ by the drawing alone.
    clear_window(win_table[SLOT_HELP_TEXT]);
    set_text_style(style);
    draw();
    return rect_pixels(AREA_X, AREA_Y, AREA_W, AREA_H);
  }
  int line_y(int i) {
    set_text_style(i == 0 ? 4 : 1);
    return i * (textheight("H") + 4);
  }
};

TEST_F(HelpRenderTest, ColourCodeDrawsTheLettersThatFollowInItsColour) {
  set_line(0, "\xFFHi");
  const auto actual = drawn(0);
  // The letters are placed one at a time, each moved on by the width of the one before, as the
  // page is expected to do it.
  const auto want = expected(4, [] {
    setcolor(2);
    outtextxy(0, 0, "H");
    outtextxy(textwidth("H"), 0, "i");
  });
  EXPECT_EQ(actual, want);
  // Without this, two empty pictures would pass as equal.
  EXPECT_GT(count_colour(actual, 2), 0);
}

struct ColourCase {
  unsigned char code;
  uint8_t colour;
};

// Prints the code as a number, since an unsigned char would go to the stream as a raw character.
void PrintTo(const ColourCase& c, std::ostream* os) { *os << int(c.code); }

class ColourCodes : public HelpRenderTest, public ::testing::WithParamInterface<ColourCase> {};

TEST_P(ColourCodes, EachCodeSetsItsColourAndEndsTheShadow) {
  const ColourCase c = GetParam();
  // The shadow code comes first, so the expected plain letters also prove that the colour code
  // switched the shadow off.
  set_line(3, std::string("\xF9") + static_cast<char>(c.code) + "HH");
  const auto actual = drawn(3);
  const int y = line_y(3);
  const auto want = expected(1, [&] {
    setcolor(c.colour);
    outtextxy(0, y, "HH");
  });
  EXPECT_EQ(actual, want);
}

INSTANTIATE_TEST_SUITE_P(Codes, ColourCodes,
                         ::testing::Values(ColourCase{0xFA, 1}, ColourCase{0xFB, 0},
                                           ColourCase{0xFC, 15}, ColourCase{0xFD, 7},
                                           ColourCase{0xFE, 10}, ColourCase{0xFF, 2}),
                         [](const auto& case_info) {
                           // The code in hex gives names such as xFA, made of characters
                           // GoogleTest accepts.
                           char name[8];
                           std::snprintf(name, sizeof name, "x%02X", case_info.param.code);
                           return std::string(name);
                         });

TEST_F(HelpRenderTest, ShadowedTextIsGreyOverADarkShadowUntilAColourCode) {
  // The string is split because a hex escape takes in every hex digit that follows: A, b and c
  // would otherwise become part of the codes.
  set_line(1,
           "\xF9"
           "Ab\xFC"
           "c");
  const auto actual = drawn(1);
  const int y = line_y(1);
  const auto want = expected(1, [&] {
    // shadow_text returns how far the pen moves, so the sum of the two calls is where the c
    // starts.
    int x = shadow_text(0, static_cast<int16_t>(y), "A");
    x += shadow_text(static_cast<int16_t>(x), static_cast<int16_t>(y), "b");
    setcolor(15);
    outtextxy(x, y, "c");
  });
  EXPECT_EQ(actual, want);
  EXPECT_GT(count_colour(actual, 3), 0);
  EXPECT_GT(count_colour(actual, 7), 0);
}

TEST_F(HelpRenderTest, ColourAndShadowStartAfreshOnEveryLine) {
  set_line(1, "\xF9\xFCH");
  set_line(2, "H");
  clear_window(win_table[SLOT_HELP_TEXT]);
  draw_help_line(1);
  const auto two = drawn(2);
  const int y = line_y(2);
  EXPECT_EQ(two, expected(1, [&] {
              setcolor(0);
              outtextxy(0, y, "H");
            }));
}

TEST_F(HelpRenderTest, TabMovesThePenByFourBlanksWhereverItStands) {
  set_line(5, "ab\tc\t\td");
  const auto actual = drawn(5);
  const int y = line_y(5);
  const auto want = expected(1, [&] {
    setcolor(0);
    // A tab adds the width of four blanks to wherever the pen stands and does not jump to a fixed
    // column, so the two tabs before d add eight blanks.
    const int tab = textwidth("    ");
    int x = 0;
    outtextxy(x, y, "a");
    x += textwidth("a");
    outtextxy(x, y, "b");
    x += textwidth("b") + tab;
    outtextxy(x, y, "c");
    x += textwidth("c") + 2 * tab;
    outtextxy(x, y, "d");
  });
  EXPECT_EQ(actual, want);
}

TEST_F(HelpRenderTest, ReferenceBoxIsFramedAroundItsLabelAndBecomesAHotSpot) {
  // Each box code, the character cells of its frame and of its hot spot.
  const struct {
    unsigned char code;
    int16_t cells;
  } boxes[] = {{0xF5, 20}, {0xF6, 8}, {0xF7, 5}, {0xF8, 3}};
  for (const auto& box : boxes) {
    SCOPED_TRACE(box.cells);
    // Each round starts again at slot 21, so the checks below can look at the same slot for every
    // box code.
    reset_help_hotspots();
    set_line(2, std::string(1, static_cast<char>(box.code)) + "abc");
    const auto actual = drawn(2);
    const int y = line_y(2);
    set_text_style(1);
    const int w = box.cells * textwidth(" ");
    const int h = textheight("H") + 3;
    const auto want = expected(1, [&] {
      int16_t right, bottom;
      // The frame is drawn first and the label over it from x = 0: the box code itself does not
      // move the pen.
      inset_char_box(0, static_cast<int16_t>(y), &right, &bottom, box.cells);
      int x = 0;
      for (const char* ch : {"a", "b", "c"}) {
        outtextxy(x, y, ch);
        x += textwidth(ch);
      }
    });
    EXPECT_EQ(actual, want) << "the frame";

    const WindowRec& spot = win_table[SLOT_FIRST_HOTSPOT];
    EXPECT_EQ(spot.kind, KIND_HOTSPOT);
    // The hot spot is kept in screen coordinates. The text area starts at 126 + 4 = 130 and 98 + 4
    // = 102, and the line's own y is added.
    EXPECT_EQ(spot.x, 126 + 4);
    EXPECT_EQ(spot.y, 98 + 4 + y);
    EXPECT_EQ(spot.width, w);
    EXPECT_EQ(spot.height, h);
    EXPECT_EQ(next_hotspot_slot, 22);
    EXPECT_EQ(win_table[SLOT_FIRST_HOTSPOT + 1].kind, KIND_EMPTY);
  }
}

TEST_F(HelpRenderTest, BlankLinesDrawNothingAndAPageWithoutBoxesRegistersNothing) {
  for (int i = 0; i < 17; ++i) set_line(i, std::string(98, ' '));
  const auto cleared = expected(1, [] {});
  redraw_help_text();
  EXPECT_EQ(rect_pixels(AREA_X, AREA_Y, AREA_W, AREA_H), cleared);

  // This page has shadow and colour codes but no box code, so the slots must stay empty.
  set_line(0, "\xF9Title");
  set_line(7, "plain text, \xFEno\xFB box");
  redraw_help_text();
  for (int s = 21; s <= 31; ++s) {
    EXPECT_EQ(win_table[s].kind, KIND_EMPTY) << "slot " << s;
    EXPECT_EQ(win_table[s].width, 0) << "slot " << s;
  }
  EXPECT_EQ(next_hotspot_slot, 21);
}

// The first ten boxes take slots 21 to 30. The eleventh goes to slot 31, and the twelfth
// overwrites it there because next_hotspot_slot stops at 31.
TEST_F(HelpRenderTest, TwelveReferencesFillSlotsWithTheFirstTenAndTheTwelfth) {
  // Three boxes on each of lines 1..4, in reading order.
  for (int i = 1; i <= 4; ++i) set_line(i, BOX3 + "a     " + BOX3 + "b     " + BOX3 + "c");
  redraw_help_text();
  std::vector<std::pair<int, int>> positions;  // of every box in reading order
  set_text_style(1);
  const int cell = textwidth(" ");
  for (int i = 1; i <= 4; ++i) {
    int x = 0;
    for (const char* label : {"a", "b", "c"}) {
      positions.push_back({130 + x, 102 + line_y(i)});
      set_text_style(1);
      // The next box starts after the label and its five blanks; the box code adds no width.
      x += textwidth(label) + 5 * cell;
    }
  }
  for (int s = 21; s <= 30; ++s) {
    EXPECT_EQ(win_table[s].x, positions[s - 21].first) << "slot " << s;
    EXPECT_EQ(win_table[s].y, positions[s - 21].second) << "slot " << s;
  }
  EXPECT_EQ(win_table[SLOT_LAST_HOTSPOT].x, positions[11].first);
  EXPECT_EQ(win_table[SLOT_LAST_HOTSPOT].y, positions[11].second);
  EXPECT_EQ(next_hotspot_slot, 31);
}

TEST_F(HelpRenderTest, RedrawEmptiesTheOldPagesHotSpotsAndClearsTheArea) {
  set_line(1, BOX3 + "a" + BOX3 + "b");
  redraw_help_text();
  ASSERT_EQ(win_table[SLOT_FIRST_HOTSPOT + 1].kind, KIND_HOTSPOT);
  // The new page has one box in place of two, so slot 22 would keep the old page's box if the
  // redraw did not empty the slots first.
  set_line(1, BOX3 + "c");
  redraw_help_text();
  EXPECT_EQ(win_table[SLOT_FIRST_HOTSPOT].kind, KIND_HOTSPOT);
  EXPECT_EQ(win_table[SLOT_FIRST_HOTSPOT + 1].kind, KIND_EMPTY);
  EXPECT_EQ(win_table[SLOT_FIRST_HOTSPOT + 1].width, 0);
  EXPECT_EQ(rect_pixels(AREA_X, AREA_Y, AREA_W, AREA_H), drawn(1));
}

TEST_F(HelpRenderTest, HotSpotBeforeAnyResetStillLandsInTheHotSpotSlots) {
  // Zero lies outside slots 21 to 31. The hot spot must go to slot 21 all the same and leave the
  // screen frame's record, copied here beforehand, as it was.
  next_hotspot_slot = 0;
  const WindowRec frame = win_table[SLOT_SCREEN_FRAME];
  add_help_hotspot(20, 20, 10, 10);
  EXPECT_EQ(win_table[SLOT_SCREEN_FRAME].x, frame.x);
  EXPECT_EQ(win_table[SLOT_SCREEN_FRAME].kind, frame.kind);
  EXPECT_EQ(win_table[SLOT_FIRST_HOTSPOT].kind, KIND_HOTSPOT);
}

}  // namespace
