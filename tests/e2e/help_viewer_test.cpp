// The help viewer in the real program: F1 opens it over the main screen on
// the main-screen page with its first reference lit, a reference to a page
// nobody wrote appends that page to help.hlp, and X puts the main screen back.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "e2e_harness.h"
#include "support/png/png_file.h"

namespace {

// The screen under the panel: its frame and drop shadow included.
constexpr int PANEL_X = 115, PANEL_Y = 87, PANEL_W = 414, PANEL_H = 312;

// Screenshots of the whole panel: a longer wait, looked at less often.
bool eventually(const std::function<bool()>& test) { return e2e::eventually(test, 15000, 100); }

// The clock's digits: the time box's text cells, partly under the panel.
bool clock_digit(int x, int y) { return x >= 488 && x < 552 && y >= 304 && y < 320; }

// The server draws the pointer into the screenshot. The test keeps it out
// of the panel; while the dialog is open it is held at the panel's lower
// right corner (523, 391), where it stays after the dialog.
bool pointer(int x, int y) { return x >= 521 && y >= 389; }

std::vector<e2e::Rgb> panel_area(e2e::Session& s, bool skip_clock) {
  const e2e::Screenshot shot = s.screenshot();
  std::vector<e2e::Rgb> px;
  if (!shot.ok) return px;
  for (int y = PANEL_Y; y < PANEL_Y + PANEL_H; ++y)
    for (int x = PANEL_X; x < PANEL_X + PANEL_W; ++x)
      px.push_back((skip_clock && clock_digit(x, y)) || pointer(x, y) ? e2e::Rgb{}
                                                                      : shot.picture_pixel(x, y));
  return px;
}

// The area once two screenshots a moment apart agree.
std::vector<e2e::Rgb> settled_panel_area(e2e::Session& s) {
  std::vector<e2e::Rgb> last;
  // Asked every 700 ms: a moment long enough for a drawing under way to show.
  e2e::eventually(
      [&] {
        std::vector<e2e::Rgb> now = panel_area(s, true);
        const bool settled = !now.empty() && now == last;
        last = now;
        return settled;
      },
      20000, 700);
  return last;
}

// The dialog as the headless machine draws it (tests/golden).
std::vector<e2e::Rgb> golden(const std::string& name) {
  std::vector<e2e::Rgb> px;
  std::vector<uint32_t> rgb;
  int w = 0, h = 0;
  if (!png::read_rgb(std::string(KESTRIM_HELP_GOLDEN_DIR) + "/" + name, &rgb, &w, &h)) return px;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const uint32_t c = rgb[static_cast<size_t>(y) * w + x];
      px.push_back(pointer(PANEL_X + x, PANEL_Y + y)
                       ? e2e::Rgb{}
                       : e2e::Rgb{static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8),
                                  static_cast<uint8_t>(c)});
    }
  }
  return px;
}

struct HelpViewer : e2e::ProgramTest {};

TEST_F(HelpViewer, F1ShowsTheMainPageAndXPutsTheScreenBack) {
  start();
  ASSERT_TRUE(session.move_to(600, 450));
  const std::vector<e2e::Rgb> before = settled_panel_area(session);
  ASSERT_FALSE(before.empty()) << session.diagnostics();

  ASSERT_TRUE(session.key("F1"));
  const std::vector<e2e::Rgb> page = golden("help_dialog_main.png");
  ASSERT_EQ(page.size(), before.size());
  EXPECT_TRUE(eventually([&] { return panel_area(session, false) == page; }))
      << "the main-screen page with its first reference lit";
  EXPECT_TRUE(e2e::file_exists(dir.file("$.TMP")));

  ASSERT_TRUE(session.key("x"));
  EXPECT_TRUE(eventually([&] { return panel_area(session, true) == before; }))
      << "the screen under the panel as before";
  for (const char* name : {"$.TMP", "$$.TMP", "$$$.TMP", "$$$$.TMP"})
    EXPECT_FALSE(e2e::file_exists(dir.file(name))) << name;
  end();
}

TEST_F(HelpViewer, ReferenceToAnUnwrittenPageAppendsIt) {
  std::string main_page =
      "@C\r\nMain\r\n\xF8"
      "abc\r\n";
  for (int i = 2; i < 17; ++i) main_page += "\r\n";
  e2e::write_file(dir.file("help.hlp"), main_page);
  start();
  settled_panel_area(session);  // the main screen is up and takes keys

  ASSERT_TRUE(session.key("F1"));
  ASSERT_TRUE(session.key("Return"));
  std::string blank = "@CA\r\n";
  for (int i = 0; i < 17; ++i) blank += "\r\n";
  EXPECT_TRUE(eventually([&] { return e2e::read_file(dir.file("help.hlp")) == main_page + blank; }))
      << session.diagnostics();
  ASSERT_TRUE(session.key("X"));
  EXPECT_TRUE(eventually([&] { return !e2e::file_exists(dir.file("$.TMP")); }));
  end();
}

// Processor time is measured, so these stay out of the sanitizer build.
struct HelpViewerPerf : HelpViewer {};

TEST_F(HelpViewerPerf, OpenHelpCostsAlmostNoProcessorTime) {
  start();
  ASSERT_TRUE(session.move_to(600, 450));
  settled_panel_area(session);
  ASSERT_TRUE(session.key("F1"));
  ASSERT_TRUE(eventually([&] { return e2e::file_exists(dir.file("$$$$.TMP")); }));
  settled_panel_area(session);  // the dialog is drawn whole
  const double used = session.cpu_seconds_over(4);
  EXPECT_GE(used, 0);
  EXPECT_LT(used, 0.08) << "under 2% of a core over four seconds";
  ASSERT_TRUE(session.key("x"));
  end();
}

TEST_F(HelpViewer, ClosingTheWindowWhileHelpIsOpenSavesAndLeavesNoStashFiles) {
  start();
  ASSERT_TRUE(session.key("F1"));
  ASSERT_TRUE(eventually([&] { return e2e::file_exists(dir.file("$$$$.TMP")); }));
  ASSERT_TRUE(session.close_window());
  EXPECT_EQ(end_code(), 1);
  EXPECT_EQ(e2e::read_file(dir.file("KESTRIM.m0")).size(), 32775u) << "saved on the way out";
  for (const char* name : {"$.TMP", "$$.TMP", "$$$.TMP", "$$$$.TMP"})
    EXPECT_FALSE(e2e::file_exists(dir.file(name))) << name;
}

}  // namespace
