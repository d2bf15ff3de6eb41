// help.hlp: the topic index, the look-up by path, the chunks it reads in and
// the blank page appended for a topic nobody has written yet.
#include "help/help_file.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "help/help_render.h"
#include "help/hotspots.h"
#include "platform/backend/headless/headless.h"
#include "platform/dos_files.h"
#include "platform/test_hooks.h"
#include "support/help_fixture.h"
#include "support/test_env.h"
#include "ui/window_table.h"

namespace {

// The bytes go over one for one, so "\r\n" pairs and trailing blanks survive and a whole file can
// be compared exactly.
std::string as_text(const std::vector<unsigned char>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// What an append writes for a page of blanks: the marker line, then seventeen empty lines, since
// trailing blanks are stripped. "CQ" gives 5 + 17 * 2 = 39 bytes.
std::string blank_topic(const std::string& name) {
  std::string out = "@" + name + "\r\n";
  for (int i = 0; i < 17; ++i) out += "\r\n";
  return out;
}

bool page_is_blank() {
  // A blank page holds 98 spaces in every line. An empty string does not count as blank here,
  // which keeps a missing topic apart from a written one with empty lines.
  const std::string blank(98, ' ');
  for (const auto& line : help_lines)
    if (line != blank) return false;
  return true;
}

class HelpFileTest : public ::testing::Test {
 protected:
  // The file has to be written before the index is built, because the index holds offsets into it.
  // Calling this again in a test stands for a restart of the program.
  void use(const std::string& bytes) {
    dir.write("help.hlp", bytes);
    build_help_index();
  }
  TestDir dir{false};
};

struct LookupCase {
  std::vector<std::string> names;  // topics in file order
  std::string request;
  std::string shown;  // the topic whose lines come back
};

// GoogleTest finds this overload by the argument's type and prints the request for a failing case.
void PrintTo(const LookupCase& c, std::ostream* os) { *os << c.request; }

class LookupOrder : public HelpFileTest, public ::testing::WithParamInterface<LookupCase> {};

// Each topic carries its own name in its title and body, so the first two lines tell which topic
// answered. The look-up goes by prefix in file order, not by best match: with CA before C, a
// request for "C" shows CA.
TEST_P(LookupOrder, FirstTopicWhoseNameBeginsWithTheRequestAnswers) {
  const LookupCase& c = GetParam();
  std::string file;
  for (const auto& name : c.names) file += topic_bytes(name, {"title of " + name, "body " + name});
  use(file);
  load_help_topic(c.request.c_str());
  EXPECT_STREQ(help_lines[0], ("title of " + c.shown).c_str());
  EXPECT_STREQ(help_lines[1], ("body " + c.shown).c_str());
  EXPECT_STREQ(help_lines[16], "");
  EXPECT_TRUE(headless::tones().empty());
  EXPECT_EQ(as_text(dir.read("help.hlp")), file) << "a found topic appends nothing";
}

INSTANTIATE_TEST_SUITE_P(
    Paths, LookupOrder,
    ::testing::Values(LookupCase{{"C", "CA", "CB"}, "CA", "CA"},
                      LookupCase{{"C", "CA", "CB"}, "C", "C"},
                      LookupCase{{"C", "CA", "CB"}, "CB", "CB"}, LookupCase{{"CA", "C"}, "C", "CA"},
                      LookupCase{{"!", "C", "CB"}, "!", "!"}),
    [](const auto& case_info) {
      // GoogleTest takes letters, digits and underscores in a case name, so "!" is spelt Gen. The
      // last case becomes GenCCB_asked_Gen; two cases with the same names and request would clash.
      std::string name;
      for (const auto& topic : case_info.param.names) name += topic == "!" ? "Gen" : topic;
      return name + "_asked_" + (case_info.param.request == "!" ? "Gen" : case_info.param.request);
    });

TEST_F(HelpFileTest, IndexHoldsTheOffsetOfEveryMarker) {
  // The first topic has 4 bytes of marker line, 3 of "x" and 16 empty lines of 2, so the second
  // marker is expected at offset 39.
  const std::string a = topic_bytes("C", {"x"}), b = topic_bytes("CA");
  use(a + b + topic_bytes("!"));
  ASSERT_EQ(help_topic_count, 3);
  EXPECT_EQ(help_index[0], 0);
  EXPECT_EQ(help_index[1], static_cast<int32_t>(a.size()));
  EXPECT_EQ(help_index[2], static_cast<int32_t>(a.size() + b.size()));
}

TEST_F(HelpFileTest, AppendWritesLinesWithoutTrailingBlanksAndTabs) {
  use(topic_bytes("C"));
  // All lines are emptied first, since the append writes all seventeen and text left from another
  // test would land in the file.
  for (auto& line : help_lines) line[0] = '\0';
  std::snprintf(help_lines[0], sizeof help_lines[0], "abc  \t");
  std::snprintf(help_lines[3], sizeof help_lines[3], "a\tb \t ");
  append_help_topic("CX");
  std::vector<std::string> expected(17, "");
  expected[0] = "abc";
  // The tab between a and b stays; the blank, tab and blank after b go.
  expected[3] = "a\tb";
  EXPECT_EQ(as_text(dir.read("help.hlp")), topic_bytes("C") + topic_bytes("CX", expected));
}

TEST_F(HelpFileTest, MissingTopicShowsABlankPageAppendsItAndBeepsOnce) {
  const std::string file = topic_bytes("C", {"main"});
  use(file);
  // A hot spot left from an earlier page is planted here, with the next slot at 24, so that the
  // checks below can see the load clear both.
  win_table[SLOT_FIRST_HOTSPOT].kind = KIND_HOTSPOT;
  win_table[SLOT_FIRST_HOTSPOT].width = 30;
  next_hotspot_slot = 24;

  load_help_topic("CQ");
  EXPECT_TRUE(page_is_blank());
  EXPECT_EQ(as_text(dir.read("help.hlp")), file + blank_topic("CQ"));
  ASSERT_EQ(headless::tones().size(), 1u);
  EXPECT_EQ(headless::tones()[0].frequency, 1000u);
  EXPECT_EQ(headless::tones()[0].duration_ms, 10u);
  EXPECT_EQ(win_table[SLOT_FIRST_HOTSPOT].kind, KIND_EMPTY) << "the blank page has no references";
  EXPECT_EQ(win_table[SLOT_FIRST_HOTSPOT].width, 0);
  EXPECT_EQ(next_hotspot_slot, 21);

  // Appended topics are not in the index: the same request appends again.
  load_help_topic("CQ");
  // Topic C does not answer for "CQ", as a name must begin with the request and not the other way
  // round. The index still knows C alone, so a second copy is added.
  EXPECT_EQ(as_text(dir.read("help.hlp")), file + blank_topic("CQ") + blank_topic("CQ"));
  EXPECT_EQ(headless::tones().size(), 2u);

  // After a restart the first copy is the one found: mark the two apart.
  std::string marked = file + blank_topic("CQ") + blank_topic("CQ");
  // The 5 is the length of "@CQ\r\n", so the mark goes in at the start of the topic's first line.
  const size_t first = marked.find("@CQ\r\n") + 5;
  marked.insert(first, "first");
  // The search starts behind the first marker and therefore finds the second copy.
  const size_t second = marked.find("@CQ\r\n", first) + 5;
  marked.insert(second, "second");
  use(marked);
  load_help_topic("CQ");
  EXPECT_STREQ(help_lines[0], "first");
  // The count stays at the two beeps of the earlier misses: the topic is now found.
  EXPECT_EQ(headless::tones().size(), 2u);
}

TEST_F(HelpFileTest, WithoutHelpFileTheFirstRequestCreatesIt) {
  // Building the index without a file must give zero topics; the append that follows the failed
  // look-up then creates the file.
  build_help_index();
  EXPECT_EQ(help_topic_count, 0);
  load_help_topic("C");
  EXPECT_TRUE(page_is_blank());
  EXPECT_EQ(as_text(dir.read("help.hlp")), blank_topic("C"));
  EXPECT_EQ(tones_of(1000, 10), 1);
}

TEST_F(HelpFileTest, AnAppendThatCannotBeWrittenLeavesTheFileAsItWas) {
  const std::string file = topic_bytes("C", {"main"});
  use(file);
  // Writing is blocked just for the load and allowed again before the checks. The page must turn
  // blank even though the append fails.
  dos_files_fail_writes(true);
  load_help_topic("CZ");
  dos_files_fail_writes(false);
  EXPECT_TRUE(page_is_blank());
  EXPECT_EQ(as_text(dir.read("help.hlp")), file);
}

// Topics of about 1 KB each, so that 40 of them make a file of several chunks.
std::string big_file(int topics) {
  // A topic with a one-digit number takes 964 bytes and one with two digits 982, so 40 topics make
  // 10 * 964 + 30 * 982 = 39100 bytes.
  std::string file;
  for (int t = 0; t < topics; ++t) {
    std::vector<std::string> lines;
    for (int i = 0; i < 17; ++i)
      lines.push_back("topic " + std::to_string(t) + " line " + std::to_string(i) +
                      std::string(40, 'x'));
    file += topic_bytes("T" + std::to_string(t), lines);
  }
  return file;
}

TEST_F(HelpFileTest, TopicBeyondTheFirstChunkIsFound) {
  const std::string file = big_file(40);
  ASSERT_GT(file.size(), 3u * HELP_CHUNK / 2);
  use(file);
  ASSERT_EQ(help_topic_count, 40);
  // Makes sure the case is a real one: the last topic has to start behind the first chunk, or the
  // test would pass without a second read.
  ASSERT_GT(help_index[39], HELP_CHUNK);
  load_help_topic("T39");
  EXPECT_STREQ(help_lines[0], ("topic 39 line 0" + std::string(40, 'x')).c_str());
  EXPECT_STREQ(help_lines[16], ("topic 39 line 16" + std::string(40, 'x')).c_str());
  EXPECT_TRUE(headless::tones().empty());
}

TEST_F(HelpFileTest, ChunksEndOnTopicStartsOrTheEndOfTheFile) {
  const std::string file = big_file(40);
  use(file);
  // The test calls help_chunk_length directly, so it supplies the file size itself.
  help_file_size = static_cast<int32_t>(file.size());
  int16_t k = 0;
  int32_t pos = 0;
  int chunks = 0;
  while (pos < help_file_size) {
    const int16_t before = k;
    // k goes in as the index of the chunk's first topic and comes out as that of the next chunk's
    // first topic.
    const int32_t length = help_chunk_length(&k, pos);
    // This must be an ASSERT: pos grows by length, and a length of zero would keep the loop
    // running for ever.
    ASSERT_GT(length, 0);
    ASSERT_LE(length, HELP_CHUNK);
    ASSERT_GT(k, before);
    pos += length;
    ++chunks;
    if (pos < help_file_size) {
      EXPECT_EQ(file[static_cast<size_t>(pos)], '@') << "chunk " << chunks << " ends mid-topic";
      EXPECT_EQ(help_index[k], pos);
    }
  }
  EXPECT_EQ(pos, help_file_size);
  // At the end k stands one past the last topic, so no topic was left out.
  EXPECT_EQ(k, help_topic_count);
  EXPECT_GE(chunks, 3);
}

TEST_F(HelpFileTest, SmallFileIsOneChunk) {
  const std::string file = topic_bytes("C") + topic_bytes("CA") + topic_bytes("CB");
  use(file);
  help_file_size = static_cast<int32_t>(file.size());
  int16_t k = 0;
  EXPECT_EQ(help_chunk_length(&k, 0), static_cast<int32_t>(file.size()));
  EXPECT_EQ(k, 3);
}

// Files the index and the buffers were not made for: nothing overruns and
// what can be read is read.
TEST_F(HelpFileTest, MarkersBeyondTheEightiethAreNotIndexed) {
  use(big_file(85));
  // T0 to T79 fill the index. T84 is in the file but not in the index, so it is treated as
  // missing, with a blank page and one beep.
  EXPECT_EQ(help_topic_count, 80);
  load_help_topic("T79");
  EXPECT_EQ(std::string(help_lines[0]).substr(0, 15), "topic 79 line 0");
  load_help_topic("T84");
  EXPECT_TRUE(page_is_blank());
  EXPECT_EQ(tones_of(1000, 10), 1);
}

TEST_F(HelpFileTest, LinesOverAHundredBytesAreCut) {
  use(topic_bytes("C", {std::string(150, 'a'), "next"}));
  load_help_topic("C");
  EXPECT_EQ(std::string(help_lines[0]), std::string(100, 'a'));
  EXPECT_STREQ(help_lines[1], "next");
}

TEST_F(HelpFileTest, BytesBeforeTheFirstMarkerAreSkipped) {
  // The stray line is 12 bytes long, so the first marker stands at offset 12 and not at the start
  // of the file.
  use("stray text\r\n" + topic_bytes("C", {"main"}) + topic_bytes("CA", {"talk"}));
  ASSERT_EQ(help_topic_count, 2);
  load_help_topic("CA");
  EXPECT_STREQ(help_lines[0], "talk");
  load_help_topic("C");
  EXPECT_STREQ(help_lines[0], "main");
}

TEST_F(HelpFileTest, ShortLastTopicGivesBlankLinesForWhatIsMissing) {
  use(topic_bytes("C") + "@CA\r\none\r\ntwo\r\n");
  load_help_topic("CA");
  EXPECT_STREQ(help_lines[0], "one");
  EXPECT_STREQ(help_lines[1], "two");
  // Lines the file does not have are filled with 98 blanks, as on a blank page, but the topic was
  // found, so there is no beep.
  for (int i = 2; i < 17; ++i) EXPECT_EQ(std::string(help_lines[i]), std::string(98, ' '));
  EXPECT_TRUE(headless::tones().empty());
}

TEST_F(HelpFileTest, TopicLongerThanAChunkIsFoundAndReadAndSoIsTheNextOne) {
  const std::string huge = topic_bytes("C", {std::string(20000, 'h'), "second line"});
  use(huge + topic_bytes("CA", {"after"}));
  ASSERT_EQ(help_topic_count, 2);
  load_help_topic("C");
  EXPECT_EQ(std::string(help_lines[0]), std::string(100, 'h'));
  EXPECT_STREQ(help_lines[1], "second line");
  load_help_topic("CA");
  EXPECT_STREQ(help_lines[0], "after");
  EXPECT_TRUE(headless::tones().empty());
}

TEST_F(HelpFileTest, NameOverEighteenCharactersIsCutToEighteen) {
  use(topic_bytes("C"));
  load_help_topic("CAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA");
  const std::string file = as_text(dir.read("help.hlp"));
  // C and seventeen A's are left of the longer request, and the file gets the cut name too.
  EXPECT_EQ(file, topic_bytes("C") + blank_topic("CAAAAAAAAAAAAAAAAA"));
}

}  // namespace
