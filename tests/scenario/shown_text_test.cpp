// What the program says as text besides drawing it, run whole: the greeting,
// the lines of the system window, the questions and replies, each help page
// as it is put up and a translation found, in the order the screen shows
// them.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/key_codes.h"
#include "help/help_file.h"
#include "help/help_format.h"
#include "platform/backend/headless/headless.h"
#include "support/test_env.h"

namespace {

std::string kind_name(ShownText kind) {
  switch (kind) {
    case ShownText::SYSTEM_LINE: return "system";
    case ShownText::GREETING: return "greeting";
    case ShownText::REPLY: return "reply";
    case ShownText::HELP_PAGE: return "help";
    case ShownText::TRANSLATION: return "translation";
    case ShownText::QUESTION: return "question";
    case ShownText::HELP_REFERENCE: return "reference";
  }
  return "?";
}

std::vector<std::string> said(ShownText only, bool all = false) {
  std::vector<std::string> out;
  for (const headless::Shown& s : headless::shown_texts())
    if (all || s.kind == only) out.push_back(kind_name(s.kind) + ": " + s.text);
  return out;
}
std::vector<std::string> said_all() { return said(ShownText::SYSTEM_LINE, true); }

TEST(ShownText, AConversationAndTheDictionaryAreSaidInTheOrderShown) {
  TestDir dir;
  headless::keys("1");
  headless::keys("HI\r\r");
  headless::ext_key(scan::F6);
  headless::keys("dog\rfour legs\r");
  headless::ext_key(scan::F6);
  headless::keys("dog\r\r");
  headless::ext_key(scan::F6);
  headless::keys("\r");
  EXPECT_EQ(run_program(), kPieceScriptExhausted);
  EXPECT_EQ(said_all(), (std::vector<std::string>{
                            "greeting: \nWELCOME TO VELUNDRA!\n\n   TALK WITH KESTRIM.\n\n"
                            "   WISH YOU GOOD LUCK!\n",
                            "system: Press any key to continue.",
                            "system: My name is KESTRIM",
                            "system: I want to talk with You",
                            "system: Input Your questions",
                            "question: HI",
                            "reply: .",
                            "question: HI",
                            "reply: .",
                            "system: Input word for database.",
                            "system: Looking for...",
                            "system: Word is not found.",
                            "system: Input word for database.",
                            "system: Looking for...",
                            "system: Edit translation string.",
                            "translation: four legs",
                            "system: Input word for database.",
                            "system: Word is not input.",
                        }));
}

// The page's words as the viewer draws them: the codes for colours, shadows
// and reference boxes left out, a tab as a blank, trailing blanks and empty
// lines dropped.
std::string page_words() {
  std::string page;
  for (int i = 0; i < HELP_LINES; ++i) {
    std::string line;
    for (const char* p = help_lines[i]; *p; ++p) {
      const auto c = static_cast<unsigned char>(*p);
      if (c == HELP_TAB)
        line += ' ';
      else if (c < HELP_BOX_20 && c != '\r')
        line += static_cast<char>(c);
    }
    line.erase(line.find_last_not_of(' ') + 1);
    if (line.empty()) continue;
    if (!page.empty()) page += '\n';
    page += line;
  }
  return page;
}

TEST(ShownText, EachHelpPageIsSaidWhenItIsPutUpAndNotWhenTheViewerCloses) {
  TestDir dir;
  headless::keys("1");
  headless::ext_key(scan::F1);
  headless::key(KEY_ENTER);  // the first reference
  EXPECT_EQ(run_program(), kPieceScriptExhausted);
  const std::vector<std::string> pages = said(ShownText::HELP_PAGE);
  ASSERT_EQ(pages.size(), 2u);
  // The viewer is still open on the page the reference led to.
  EXPECT_EQ(pages[1], "help: " + page_words());
  EXPECT_EQ(pages[0].rfind("help: The main screen\nConversation, top right:", 0), 0u) << pages[0];
  EXPECT_NE(pages[0].find("\n Asking KESTRIM      The dictionary\n"), std::string::npos)
      << "the words in reference boxes are words too";
  EXPECT_NE(pages[0], pages[1]);
  for (const std::string& page : pages)
    for (unsigned char c : page) EXPECT_TRUE(c < HELP_SHADOW && c != '\t') << int(c);

  // Back with Esc the main page is said again; leaving says nothing more.
  TestDir again;
  headless::keys("1");
  headless::ext_key(scan::F1);
  headless::key(KEY_ENTER);
  headless::key(KEY_ESC);
  headless::keys("x");
  EXPECT_EQ(run_program(), kPieceScriptExhausted);
  const std::vector<std::string> back = said(ShownText::HELP_PAGE);
  ASSERT_EQ(back.size(), 3u);
  EXPECT_EQ(back[2], pages[0]);
  // The main page's first reference is told after the page; nothing after.
  const std::vector<std::string> all = said_all();
  ASSERT_GE(all.size(), 2u);
  EXPECT_EQ(all[all.size() - 2], back[2]);
  EXPECT_EQ(all.back().rfind("reference: 1 6 ", 0), 0u) << all.back();
}

// A told reference split into its numbers and its words.
struct Told {
  int number, count, line, column;
  std::string words;
};
Told told(const std::string& said) {
  Told t{};
  int used = 0;
  EXPECT_EQ(std::sscanf(said.c_str(), "reference: %d %d %d %d %n", &t.number, &t.count, &t.line,
                        &t.column, &used),
            4)
      << said;
  t.words = said.substr(static_cast<size_t>(used));
  return t;
}

std::vector<std::string> lines_of(const std::string& page) {
  std::vector<std::string> out;
  size_t from = 0;
  for (size_t nl; (nl = page.find('\n', from)) != std::string::npos; from = nl + 1)
    out.push_back(page.substr(from, nl - from));
  out.push_back(page.substr(from));
  return out;
}

TEST(ShownText, TheSelectedReferenceIsToldWithThePageAndAtEveryArrowAndPointedAt) {
  TestDir dir;
  headless::keys("1");
  headless::ext_key(scan::F1);
  // Down twice, Right, Up past the first (which stays, and is told again),
  // then the pointer over the second reference's box, then Enter.
  for (uint8_t k :
       {scan::DOWN, scan::DOWN, scan::RIGHT, scan::UP, scan::LEFT, scan::UP, scan::UP, scan::UP})
    headless::ext_key(k);
  EXPECT_EQ(run_program(), kPieceScriptExhausted);
  const std::vector<std::string> pages = said(ShownText::HELP_PAGE);
  ASSERT_EQ(pages.size(), 1u);
  const std::vector<std::string> lines = lines_of(pages[0].substr(6));
  std::vector<std::string> words;
  for (const std::string& s : said(ShownText::HELP_REFERENCE)) {
    const Told t = told(s);
    EXPECT_EQ(t.count, 6) << s;
    // Where it is said to stand, the page's text holds its words.
    ASSERT_GE(t.line, 0) << s;
    ASSERT_LT(static_cast<size_t>(t.line), lines.size()) << s;
    EXPECT_EQ(
        lines[static_cast<size_t>(t.line)].substr(static_cast<size_t>(t.column), t.words.size()),
        t.words)
        << s;
    words.push_back(std::to_string(t.number) + " " + t.words);
  }
  EXPECT_EQ(words,
            (std::vector<std::string>{"1 Asking KESTRIM", "2 The dictionary", "3 Saving, the clock",
                                      "4 SLEEP", "3 Saving, the clock", "2 The dictionary",
                                      "1 Asking KESTRIM", "1 Asking KESTRIM", "1 Asking KESTRIM"}));
  // The page's text is what it was: the reference boxes' words among the rest.
  EXPECT_NE(pages[0].find("\n Asking KESTRIM      The dictionary\n"), std::string::npos);
}

}  // namespace
