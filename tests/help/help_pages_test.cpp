// The help pages the program ships (build/data/help.hlp): well formed, every
// reference leads to a written page, and every page fits the text area.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "help/help_file.h"
#include "help/help_render.h"
#include "help_fixture.h"
#include "platform/backend/headless/headless.h"
#include "platform/bgi.h"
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

}  // namespace
