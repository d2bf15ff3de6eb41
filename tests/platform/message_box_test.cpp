// The message box's layout of its text: lines no wider than the box, broken
// at blanks, each line break of the text kept.
#include "platform/backend/sdl/message_box.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace {

// One unit a character (a byte of ASCII, a whole UTF-8 sequence otherwise).
int characters(std::string_view s) {
  int n = 0;
  for (const char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

using Lines = std::vector<std::string>;

TEST(MessageBoxLines, BreakAtBlanksAndKeepEveryLineBreak) {
  const struct {
    const char* name;
    const char* text;
    int width;
    Lines want;
  } cases[] = {
      {"fits", "one two", 7, {"one two"}},
      {"breaks at the last blank that fits", "one two three", 7, {"one two", "three"}},
      {"a word exactly the width", "abc defg", 4, {"abc", "defg"}},
      {"paragraphs keep the empty line between them",
       "one two three\n\nfour",
       7,
       {"one two", "three", "", "four"}},
      {"each line break counts", "a\n\n\nb", 7, {"a", "", "", "b"}},
      {"a line break of its own is no paragraph", "a\nb c", 7, {"a", "b c"}},
      {"runs of blanks go where the line breaks", "one    two", 3, {"one", "two"}},
      {"no empty line after the last", "one\n", 7, {"one"}},
      {"a word wider than the line goes on in the next", "abcdefghij", 4, {"abcd", "efgh", "ij"}},
      {"a long word after a short one", "a /usr/share/x", 6, {"a", "/usr/s", "hare/x"}},
      {"a letter of two bytes is never cut",
       "\xC3\xA9\xC3\xA9\xC3\xA9",
       2,
       {"\xC3\xA9\xC3\xA9", "\xC3\xA9"}},
      {"nothing", "", 7, {""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(message_box_lines(c.text, c.width, characters), c.want);
  }
}

// The text the box is given is laid out once, at the box's own width: every
// line is as full as the next word lets it be, so no word stands alone on a
// line that had room for it on the one before.
TEST(MessageBoxLines, FillEachLineAsFarAsItsWidthAllows) {
  const std::string text =
      "KESTRIM cannot speak: the speech command needs espeak-ng or spd-say, and neither is "
      "installed.\n\nInstall the package espeak-ng, or speech-dispatcher to speak with the "
      "desktop's own voice settings (on Debian or Ubuntu: sudo apt install espeak-ng), then "
      "start KESTRIM with speech again.\n\nKESTRIM goes on without speech.";
  // Wide letters and narrow ones, as a proportional font has them.
  const auto measure = [](std::string_view s) {
    int w = 0;
    for (const char c : s) w += c == 'i' || c == 'l' || c == ' ' ? 3 : c == 'm' || c == 'w' ? 9 : 6;
    return w;
  };
  for (const int width : {150, 333, 500}) {
    SCOPED_TRACE(width);
    const Lines lines = message_box_lines(text, width, measure);
    std::string joined;
    for (size_t i = 0; i < lines.size(); ++i) {
      EXPECT_LE(measure(lines[i]), width) << lines[i];
      joined += (i ? "\n" : "") + lines[i];
      if (i + 1 == lines.size() || lines[i].empty() || lines[i + 1].empty()) continue;
      const std::string next_word = lines[i + 1].substr(0, lines[i + 1].find(' '));
      if (measure(next_word) <= width) {
        EXPECT_GT(measure(lines[i] + " " + next_word), width)
            << "\"" << next_word << "\" had room on \"" << lines[i] << "\"";
      }
    }
    // Nothing lost or added but where the lines break.
    std::string flat = joined, original = text;
    for (std::string* s : {&flat, &original}) {
      for (char& ch : *s) ch = ch == '\n' ? ' ' : ch;
    }
    EXPECT_EQ(flat, original);
    // The two blank lines between the three paragraphs are there.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string()), 2);
  }
}

}  // namespace
