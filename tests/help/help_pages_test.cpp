// The help pages the program ships (build/data/help.hlp): well formed, every
// reference leads to a written page, and every page fits the text area.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "help/help_file.h"
#include "help/help_render.h"
#include "platform/backend/headless/headless.h"
#include "platform/bgi.h"
#include "support/help_fixture.h"
#include "ui/window_render.h"
#include "ui/window_table.h"

namespace {

struct ShippedTopic {
  std::string name;
  std::vector<std::string> lines;
};

// Reads help.hlp strictly: topic after topic, each a name line and 17 lines.
std::vector<ShippedTopic> read_shipped(const std::vector<unsigned char>& bytes,
                                       std::string* fault) {
  const std::string file(bytes.begin(), bytes.end());
  std::vector<ShippedTopic> topics;
  size_t at = 0;
  auto next_line = [&](std::string* line) {
    const size_t end = file.find("\r\n", at);
    if (end == std::string::npos) return false;
    *line = file.substr(at, end - at);
    at = end + 2;
    return true;
  };
  while (at < file.size()) {
    std::string name;
    if (file[at] != '@' || !next_line(&name)) {
      *fault = "no topic marker at offset " + std::to_string(at);
      return topics;
    }
    ShippedTopic topic{name.substr(1), {}};
    for (int i = 0; i < 17; ++i) {
      std::string line;
      if (!next_line(&line)) {
        *fault = "topic " + topic.name + " ends after " + std::to_string(i) + " lines";
        return topics;
      }
      topic.lines.push_back(line);
    }
    topics.push_back(topic);
  }
  return topics;
}

class ShippedPages : public HelpScreenTest {
 protected:
  void SetUp() override {
    HelpScreenTest::SetUp();
    std::string fault;
    topics = read_shipped(dir.read("help.hlp"), &fault);
    ASSERT_TRUE(fault.empty()) << fault;
  }
  std::vector<ShippedTopic> topics;
};

TEST_F(ShippedPages, AreWellFormedWithTheMainAndGeneralPages) {
  std::set<std::string> names;
  for (const auto& t : topics) {
    EXPECT_GE(t.name.size(), 1u);
    EXPECT_LE(t.name.size(), 18u) << t.name;
    EXPECT_TRUE(names.insert(t.name).second) << "two topics " << t.name;
    for (const auto& line : t.lines) {
      EXPECT_LE(line.size(), 100u) << t.name;
      EXPECT_EQ(line.find('@'), std::string::npos) << t.name;
      EXPECT_TRUE(line.empty() || (line.back() != ' ' && line.back() != '\t')) << t.name;
    }
  }
  EXPECT_LE(topics.size(), 80u);
  EXPECT_TRUE(names.count("C"));
  EXPECT_TRUE(names.count("!"));
  EXPECT_EQ(help_topic_count, static_cast<int16_t>(topics.size()));
}

TEST_F(ShippedPages, EveryReferenceLeadsToAWrittenPage) {
  std::set<std::string> names;
  for (const auto& t : topics) names.insert(t.name);
  int references = 0;
  for (const auto& t : topics) {
    load_help_topic(t.name.c_str());
    redraw_help_text();
    for (int s = 21; s <= 31 && win_table[s].kind == KIND_HOTSPOT; ++s) {
      ++references;
      const std::string target = t.name + char('A' + s - 21);
      EXPECT_TRUE(names.count(target)) << "reference " << s - 20 << " of " << t.name;
    }
  }
  EXPECT_GE(references, 6);
  EXPECT_TRUE(headless::tones().empty()) << "a page was missing";
}

TEST_F(ShippedPages, FitTheTextArea) {
  // The text area's inner rectangle is (130, 102) to (510, 333). The page is
  // drawn in a viewport reaching to the screen's corner, so what would be
  // clipped shows.
  for (const auto& t : topics) {
    load_help_topic(t.name.c_str());
    setviewport(130, 102, 639, 479, 1);
    setfillstyle(SOLID_FILL, 8);
    bar(0, 0, 639, 479);
    for (int16_t i = 0; i < 17; ++i) draw_help_line(i);
    int outside = 0;
    for (int y = 102; y < 480; ++y)
      for (int x = 130; x < 640; ++x)
        if ((x > 510 || y > 333) && headless::pixel(x, y) != 8) ++outside;
    EXPECT_EQ(outside, 0) << "page " << t.name << " reaches beyond the text area";
  }
}

// The page as drawn by redraw_help_text, or with its reference boxes left
// out: a box code does not move the pen, so the labels stand where they do
// on the page and only the frames are missing.
std::vector<uint8_t> drawn_page(const ShippedTopic& t, bool with_boxes) {
  for (int i = 0; i < 17; ++i) {
    std::string line = t.lines[i];
    if (!with_boxes)
      std::erase_if(line, [](char c) {
        return static_cast<unsigned char>(c) >= 0xF5 && static_cast<unsigned char>(c) <= 0xF8;
      });
    std::snprintf(help_lines[i], sizeof help_lines[i], "%s", line.c_str());
  }
  redraw_help_text();
  return screen_pixels();
}

TEST_F(ShippedPages, LabelsSitInsideTheirFramesAndBoxColumnsLineUp) {
  int pages_with_boxes = 0;
  for (const auto& t : topics) {
    const std::vector<uint8_t> labels = drawn_page(t, false);
    drawn_page(t, true);
    std::vector<WindowRec> spots;
    for (int s = 21; s <= 31 && win_table[s].kind == KIND_HOTSPOT; ++s)
      spots.push_back(win_table[s]);
    if (spots.empty()) continue;
    ++pages_with_boxes;
    // x of each box, by its place on its line.
    int last_y = -1, place = 0;
    std::vector<std::vector<int>> column_x;
    for (const WindowRec& w : spots) {
      SCOPED_TRACE("page " + t.name + ", box at " + std::to_string(w.x) + "," +
                   std::to_string(w.y));
      // Label ink (anything but the page's grey) on the frame's lines would
      // be covered by the frame, or by the white line of a lit frame.
      int ink = 0, on_frame = 0;
      for (int y = w.y; y <= w.y + w.height; ++y)
        for (int x = w.x; x <= w.x + w.width; ++x) {
          if (labels[y * 640 + x] == 8) continue;
          ++ink;
          if (y == w.y || y == w.y + w.height || x == w.x || x == w.x + w.width) ++on_frame;
        }
      EXPECT_GT(ink, 0) << "a label";
      EXPECT_EQ(on_frame, 0) << "label pixels on or beyond the frame";
      place = w.y == last_y ? place + 1 : 0;
      last_y = w.y;
      if (column_x.size() <= static_cast<size_t>(place)) column_x.emplace_back();
      column_x[place].push_back(w.x);
    }
    for (size_t c = 0; c < column_x.size(); ++c)
      for (int x : column_x[c])
        EXPECT_EQ(x, column_x[c][0]) << "page " << t.name << ": box column " << c + 1;
  }
  EXPECT_GE(pages_with_boxes, 1);
}

// The main screen's page lists the keys in two columns: the second key of
// each row (light green) starts at the same pixel.
TEST_F(ShippedPages, KeyColumnsOfTheMainPageLineUp) {
  const auto c =
      std::find_if(topics.begin(), topics.end(), [](const auto& t) { return t.name == "C"; });
  ASSERT_NE(c, topics.end());
  drawn_page(*c, true);
  std::vector<int> second_key_x;
  for (int i = 1; i < 17; ++i) {
    if (c->lines[i].empty() || static_cast<unsigned char>(c->lines[i][0]) != 0xFE) continue;
    clear_window(win_table[SLOT_HELP_TEXT]);
    draw_help_line(static_cast<int16_t>(i));
    // Light green columns of the line, and where a second run of them begins.
    std::vector<bool> green(640, false);
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x)
        if (headless::pixel(x, y) == 10) green[x] = true;
    int runs = 0, gap = 99;
    for (int x = 0; x < 640; ++x) {
      if (green[x]) {
        if (gap > 8 && ++runs == 2) second_key_x.push_back(x);
        gap = 0;
      } else {
        ++gap;
      }
    }
  }
  ASSERT_GE(second_key_x.size(), 2u);
  for (int x : second_key_x) EXPECT_EQ(x, second_key_x[0]);
}

}  // namespace
