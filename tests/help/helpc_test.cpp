// helpc, the help page compiler, run as the build runs it: a source file in,
// help.hlp out, or every fault named and nothing written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>

#include "support/test_env.h"

namespace {

// Checks the compiler from outside, by its exit status, its error stream and the bytes left on
// disk. compile() writes a source into the test directory, runs the program through the shell and
// returns a Compiled; output() then reads the result file. Accepted sources are checked by bytes
// and size, while rejected ones come mostly from a table of Refusal entries that pair a small
// source with part of the expected error.
struct Compiled {
  int status;
  std::string errors;
};

// Binary mode keeps the \r\n pairs as they are on disk. A file that cannot be opened gives an
// empty string, the same as an empty file.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class HelpCompilerTest : public ::testing::Test {
 protected:
  Compiled compile(const std::string& source) {
    dir.write("help.txt", source);
    const std::string command = std::string("'") + KESTRIM_HELPC + "' '" + dir.file("help.txt") +
                                "' '" + dir.file("help.hlp") + "' 2>'" + dir.file("errors") + "'";
    const int status = std::system(command.c_str());
    return {status, slurp(dir.file("errors"))};
  }
  std::string output() { return slurp(dir.file("help.hlp")); }
  TestDir dir{false};
};

std::string empty_lines(int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += "\r\n";
  return out;
}

// The first page has 8 lines of its own, so 9 empty ones bring it to 17; the second has 1 and gets
// 16. Four letters are accepted in the box of 3 cells, so a label is not limited by its number of
// characters.
TEST_F(HelpCompilerTest, MarkupBecomesTheFormatCodesAndPagesAreFilledToSeventeenLines) {
  const Compiled run = compile(
      "# the main page\n"
      "@C\n"
      "{shadow}Title\n"
      "{white}w{black}b{grey}g{blue}u{lightgreen}l{green}n\n"
      "a{tab}b\tc\n"
      "[3|iiii] [20| Long label]\n"
      "\\{x\\} \\[y\\] \\\\ \\@ \\#\n"
      "\\# not a comment\n"
      "\n"
      "trailing blanks \t \n"
      "\n"
      "\n"
      "@CA\r\n"
      "one\r\n");
  ASSERT_EQ(run.status, 0) << run.errors;
  // The literal is split after \xFB because b is a hexadecimal digit and would be read as part of
  // the escape.
  const std::string expected =
      "@C\r\n"
      "\xF9Title\r\n"
      "\xFCw\xFB"
      "b\xFDg\xFAu\xFEl\xFFn\r\n"
      "a\tb\tc\r\n"
      "\xF8"
      "iiii \xF5 Long label\r\n"
      "{x} [y] \\ @ #\r\n"
      "# not a comment\r\n"
      "\r\n"
      "trailing blanks\r\n" +
      empty_lines(9) + "@CA\r\none\r\n" + empty_lines(16);
  EXPECT_EQ(output(), expected);
}

TEST_F(HelpCompilerTest, WhatTheFormatCanHoldAtItsLimitsIsAccepted) {
  // 80 topics, a name of 18 characters, a line of 100 bytes.
  std::string file = "@" + std::string(18, 'N') + "\n" + std::string(100, 'y') + "\n";
  // T1 may stand before T10; the refused order is a longer name before its own beginning, as CA
  // before C in the table below.
  for (int t = 1; t < 80; ++t) file += "@T" + std::to_string(t) + "\n";
  const Compiled run = compile(file);
  ASSERT_EQ(run.status, 0) << run.errors;
  const std::string out = output();
  EXPECT_EQ(out.substr(0, 21 + 102),
            "@" + std::string(18, 'N') + "\r\n" + std::string(100, 'y') + "\r\n");
  EXPECT_EQ(std::count(out.begin(), out.end(), '@'), 80);
  // 80 pages of 17 line ends make 2720 bytes, the first topic line with its text 121, T1 to T9 5
  // bytes each and T10 to T79 6 each: 2720 + 121 + 45 + 420 = 3306.
  EXPECT_EQ(out.size(), 80 * 17 * 2 + (1 + 18 + 2 + 100) + 9 * (1 + 2 + 2) + 70 * (1 + 3 + 2));
}

struct Refusal {
  const char* name;
  std::string source;
  std::string message;  // part of the error line, with line and topic
};

void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

class Refusals : public HelpCompilerTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(Refusals, AreNamedByLineAndTopicAndNothingIsWritten) {
  const Refusal& r = GetParam();
  // An output file from an earlier run must survive a failed one, neither emptied nor removed.
  dir.write("help.hlp", std::string("old pages"));
  const Compiled run = compile(r.source);
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.errors.find(r.message), std::string::npos) << run.errors;
  EXPECT_EQ(output(), "old pages");
}

std::string repeated(const std::string& text, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += text;
  return out;
}

std::string many_topics(int n) {
  std::string out;
  for (int t = 0; t < n; ++t) out += "@T" + std::to_string(t) + "\nsome text\n";
  return out;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, Refusals,
    ::testing::Values(
        Refusal{"MoreThanEightyTopics", many_topics(81),
                "help.txt:161: topic T80: help.hlp holds at most 80 topics"},
        Refusal{"NameOverEighteen", "@C\nx\n@" + std::string(19, 'A') + "\n",
                "help.txt:3: topic " + std::string(19, 'A') + ": name of 19 characters"},
        Refusal{"LineOverAHundredBytes", "@C\nshort\n" + std::string(99, 'x') + "{white}y\n",
                "help.txt:3: topic C: line of 101 bytes"},
        Refusal{"AtSignInText", "@C\ntitle\nmail me @ home\n",
                "help.txt:3: topic C: \"@\" cannot stand in the text"},
        Refusal{"EighteenLines", "@C\n" + repeated("line\n", 18),
                "help.txt:19: topic C: more than 17 lines"},
        Refusal{"TopicHiddenByAnEarlierOne", "@CA\nx\n@C\ny\n",
                "help.txt:3: topic C: never shown: the earlier topic CA"},
        Refusal{"SameNameTwice", "@C\nx\n@C\ny\n", "help.txt:3: topic C: a second topic"},
        Refusal{"UnknownMarkup", "@C\n{purple}x\n", "help.txt:2: topic C: unknown markup"},
        Refusal{"BadBoxWidth", "@C\n[4|abc]\n", "help.txt:2: topic C: a reference box"},
        // Measured in pixels as drawn: five capitals are wider than five blanks.
        Refusal{"LabelWiderThanItsBox", "@C\ntitle\n[5|MMMMM]\n",
                "help.txt:3: topic C: the label is 35 pixels wide, its box of 5 cells 25"},
        Refusal{"TextBeforeTheFirstTopic", "hello\n@C\n", "help.txt:1: text before the first"},
        Refusal{"NonAsciiText", "@C\ncaf\xC3\xA9\n", "help.txt:2: topic C: only plain ASCII"}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

// Finding both lines in the errors shows that the compiler goes on after the first fault.
TEST_F(HelpCompilerTest, EveryFaultOfTheSourceIsReported) {
  const Compiled run = compile("@C\nmail @ home\n@" + std::string(20, 'Z') + "\n");
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.errors.find("help.txt:2:"), std::string::npos) << run.errors;
  EXPECT_NE(run.errors.find("help.txt:3:"), std::string::npos) << run.errors;
}

}  // namespace
