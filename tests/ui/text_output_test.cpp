#include "ui/text_output.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/backend/headless/headless.h"
#include "platform/bgi.h"
#include "platform/mouse_driver.h"
#include "support/test_env.h"
#include "ui/draw.h"
#include "ui/mouse.h"
#include "ui/ui_screen.h"
#include "ui/window_render.h"
#include "ui/window_table.h"

namespace {

class TextOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    open_program_screen();
    full_screen_viewport();
  }
  void clear_screen() {
    full_screen_viewport();
    setfillstyle(SOLID_FILL, 0);
    bar(0, 0, 639, 479);
  }
  // The screen after drawing the given lines 19 pixels apart at (x, y), in
  // colour 14 and style 8, on a cleared screen.
  std::vector<uint8_t> expected_lines(int16_t x, int16_t y,
                                      std::initializer_list<const char*> lines) {
    clear_screen();
    setcolor(14);
    set_text_style(8);
    int16_t n = 0;
    for (const char* line : lines) draw_text(x, static_cast<int16_t>(y + 19 * n++), line);
    return screen_rect(0, 0, 639, 479);
  }
  std::vector<uint8_t> printed(const char* text, int16_t width, int16_t x, int16_t y) {
    clear_screen();
    setcolor(14);
    set_text_style(8);
    WindowRec rec = win_table[SLOT_TITLE_BAR];
    rec.width = width;
    print_in_window(text, rec, PRINT_AS_SET, y, x);
    return screen_rect(0, 0, 639, 479);
  }
  TestDir dir{false};
};

TEST_F(TextOutputTest, PlainModeSkipsZerosWrapsAtWidthLessTenAndBreaksAtReturns) {
  struct Case {
    const char* text;
    int16_t width;
    std::initializer_list<const char*> lines;
  };
  // 16-pixel characters from x 0: with width 58 the pen reaches 48 after
  // three of them, which is the limit.
  const Case cases[] = {
      {"1024", 600, {"124"}},
      {"ABCDEF", 58, {"ABC", "DEF"}},
      {"ABCDEFG", 68, {"ABCD", "EFG"}},
      {"AB\rC", 600, {"AB", "C"}},
      {"A\r", 600, {"A"}},
      {"000", 600, {""}},
      {"", 600, {""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(printed(c.text, c.width, 0, 100), expected_lines(0, 100, c.lines));
  }
}

TEST_F(TextOutputTest, PlainModeAddsNoTextOffsets) {
  WindowRec rec = win_table[SLOT_CONVERSATION];
  rec.text_x = 40;
  rec.text_y = 40;
  clear_screen();
  setcolor(14);
  set_text_style(8);
  print_in_window("H", rec, PRINT_AS_SET, 100, 30);
  const auto got = screen_rect(0, 0, 639, 479);
  EXPECT_EQ(got, expected_lines(30, 100, {"H"}));
}

TEST_F(TextOutputTest, GreetingIsRedAtTheTopOfTheTextArea) {
  const WindowRec w = win_table[SLOT_CONVERSATION];
  draw_window(w, 1, 1);
  mouse_reset();
  mouse_driver_show();
  setcolor(14);
  print_in_window("HELLO", w, PRINT_GREETING, 0, 5);
  EXPECT_FALSE(mouse_driver_visible());
  const int l = w.x + w.margin, t = w.y + w.margin;
  // Text starts at (5 + text_x, text_y) in the text viewport, 16 rows high.
  const int x0 = l + 5 + w.text_x, y0 = t + w.text_y;
  EXPECT_GT(count_colour(x0, y0, x0 + 5 * 16 - 1, y0 + 15, 4), 100);
  EXPECT_EQ(count_colour(l, t, x0 - 1, t + 40, 4), 0);
  EXPECT_EQ(count_colour(l, y0 + 16, l + 200, t + 40, 4), 0);
  EXPECT_EQ(count_colour(l, t, l + 200, y0 - 1, 4), 0);
}

TEST_F(TextOutputTest, ReplyScrollsOneLineAndShowsOnlyTheTopOfItsSecondLine) {
  const WindowRec w = win_table[SLOT_CONVERSATION];
  draw_window(w, 1, 1);
  const int l = w.x + w.margin, t = w.y + w.margin;
  const int r = w.x + w.width - w.margin;
  auto colour11_rows = [&](int from, int to) { return count_colour(l, t + from, r, t + to, 11); };

  // Long enough for three lines of 26 characters.
  print_in_window(std::string(60, 'X').c_str(), w, PRINT_REPLY, 0, 5);
  EXPECT_GT(colour11_rows(112, 127), 0);
  EXPECT_EQ(colour11_rows(0, 111), 0);
  EXPECT_EQ(colour11_rows(128, 130), 0);
  EXPECT_GT(colour11_rows(131, 138), 0);
  const auto first_line = screen_rect(l, t + 112, r, t + 127);
  const auto second_top = screen_rect(l, t + 131, r, t + 138);

  // The next reply, empty here, still scrolls once, by the line height + 2.
  print_in_window("", w, PRINT_REPLY, 0, 5);
  EXPECT_EQ(screen_rect(l, t + 94, r, t + 109), first_line);
  const auto moved = screen_rect(l, t + 113, r, t + 119);
  EXPECT_EQ(moved, std::vector<uint8_t>(second_top.begin(), second_top.begin() + moved.size()));
  EXPECT_EQ(colour11_rows(120, 138), 0);
}

TEST_F(TextOutputTest, LogFillsSixLinesThenScrollsAndAnEmptyMessageStartsAgain) {
  draw_window(log_window, 11, 1);
  // The log's text viewport.
  const int l = 204, t = 299, r = 416, b = 391;
  auto green_rows = [&](int from, int to) { return count_colour(l, t + from, r, t + to, 2); };

  const char* messages[] = {"ONE", "TWO", "THREE", "FOUR", "FIVE", "SIX"};
  int16_t offset = 0;
  for (const char* m : messages) {
    EXPECT_EQ(green_rows(offset, b - t), 0) << m;
    system_message(m);
    EXPECT_GT(green_rows(offset, offset + 13), 0) << m;
    offset = static_cast<int16_t>(offset + 14);
  }
  EXPECT_EQ(log_y, 84);
  EXPECT_EQ(log_last_y, 70);

  const auto before = screen_rect(l, t, r, b);
  const int cols = r - l + 1;
  system_message("SEVEN");
  const auto after = screen_rect(l, t, r, b);
  EXPECT_EQ(std::vector<uint8_t>(after.begin(), after.begin() + 70 * cols),
            std::vector<uint8_t>(before.begin() + 14 * cols, before.begin() + 84 * cols));
  // The old rows below offset 84 were empty: what shows at 70 is the new line.
  EXPECT_GT(green_rows(70, 83), 0);
  EXPECT_EQ(log_y, 84);
  EXPECT_EQ(log_last_y, 70);

  system_message("");
  EXPECT_EQ(count_colour(l, t, r, b, 0), cols * (b - t + 1));
  EXPECT_EQ(log_y, 0);
  EXPECT_EQ(log_last_y, 70);

  system_message("AGAIN");
  EXPECT_GT(green_rows(0, 13), 0);
  EXPECT_EQ(green_rows(14, b - t), 0);
  EXPECT_EQ(log_y, 14);
  EXPECT_EQ(log_last_y, 0);
}

TEST_F(TextOutputTest, OverlongLogMessageIsCutNotOverrun) {
  draw_window(log_window, 11, 1);
  const std::string long_text(200, 'W');
  system_message(long_text.c_str());
  EXPECT_EQ(log_y, 14);
  EXPECT_GT(count_colour(204, 299, 416, 312, 2), 0);
}

// Besides the picture, the words go out as text as the screen shows them:
// the log line as cut, a reply and the greeting without the zeros the screen
// leaves out and with their line breaks; nothing for a cleared log or the
// title.
TEST_F(TextOutputTest, WhatIsDrawnIsAlsoSaidAsTextInTheWordsShown) {
  draw_window(log_window, 11, 1);
  headless::clear_records();
  const std::string long_text = std::string(50, 'W') + "0123456789ABCDEF";
  system_message(long_text.c_str());
  system_message("");
  print_in_window("A0B\rC.", win_table[SLOT_CONVERSATION], PRINT_REPLY, 0, 5);
  print_in_window("\rHELLO 2000!\r", win_table[SLOT_CONVERSATION], PRINT_GREETING, 0, 5);
  print_in_window("KESTRIM", win_table[SLOT_TITLE_BAR], PRINT_AS_SET, 8, 245);
  std::vector<std::string> got;
  for (const headless::Shown& s : headless::shown_texts())
    got.push_back(std::to_string(static_cast<int>(s.kind)) + " " + s.text);
  EXPECT_EQ(got, (std::vector<std::string>{"0 " + long_text.substr(0, 58), "2 AB\nC.",
                                           "1 \nHELLO 2!\n"}));
}

}  // namespace
