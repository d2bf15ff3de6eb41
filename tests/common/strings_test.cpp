// The string helpers on byte strings: trims, the upper-case copy, the
// substring and the trimmed copy, with the cuts at their buffers' limits.
#include "common/strings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// A destination with a guard after it, so that a copy past its limit shows.
struct Dest {
  char text[102];
  char guard[32];
  Dest() {
    std::memset(text, '#', sizeof text);
    std::memset(guard, 0x5A, sizeof guard);
  }
  bool guard_whole() const {
    for (char g : guard)
      if (g != 0x5A) return false;
    return true;
  }
};

TEST(Strings, CopySubstringTakesExactlyLenBytesFromAOneBasedPosition) {
  const struct {
    const char* s;
    int pos, len;
    std::string want;
  } cases[] = {
      {"HELLO", 2, 3, "ELL"}, {"HELLO", 1, 5, "HELLO"},
      {"HELLO", 0, 2, "HE"},  // a position before the first counts as the first
      {"HELLO", -4, 2, "HE"}, {"HELLO", 4, 5, "LO   "},  // past the end: blanks, still len bytes
      {"HELLO", 9, 3, "   "},                            // wholly past the end
      {"HELLO", 2, 0, ""},    {"HELLO", 2, -1, ""},
      {"", 1, 2, "  "},       {"12:34:56", 7, 2, "56"},  // the seconds of the clock box
  };
  for (const auto& c : cases) {
    Dest d;
    copy_substring(d.text, c.s, c.pos, c.len);
    EXPECT_EQ(std::string(d.text), c.want) << c.s << " " << c.pos << " " << c.len;
    EXPECT_TRUE(d.guard_whole());
  }
}

TEST(Strings, CopiesAreCutAtTheirBuffers) {
  const std::string long_text(150, 'x');
  Dest sub;
  copy_substring(sub.text, long_text.c_str(), 1, 150);
  EXPECT_EQ(std::strlen(sub.text), 100u) << "100 bytes and the NUL: 101";
  EXPECT_TRUE(sub.guard_whole());

  Dest upper;
  upper_copy(upper.text, long_text.c_str());
  EXPECT_EQ(std::string(upper.text), std::string(79, 'X'));
  EXPECT_TRUE(upper.guard_whole());

  Dest trimmed;
  trimmed_copy(trimmed.text, long_text.c_str());
  EXPECT_EQ(std::strlen(trimmed.text), 101u);
  EXPECT_TRUE(trimmed.guard_whole());

  // The cut comes before the trim: blanks at the cut are trimmed too.
  const std::string blanks_at_cut = std::string(99, 'y') + "  tail";
  Dest cut;
  trimmed_copy(cut.text, blanks_at_cut.c_str());
  EXPECT_EQ(std::string(cut.text), std::string(99, 'y'));
}

TEST(Strings, TrimsAndTheUpperCaseCopy) {
  const struct {
    const char* s;
    std::string left, right, upper;
  } cases[] = {
      {"  a b  ", "a b  ", "  a b", "  A B  "},
      {"\tx\t ", "\tx\t ", "\tx", "\tX\t "},  // only the left trim keeps tabs
      {"", "", "", ""},
      {"   ", "", "", "   "},
      {"az{`@AZ\xE9", "az{`@AZ\xE9", "az{`@AZ\xE9", "AZ{`@AZ\xE9"},
  };
  for (const auto& c : cases) {
    char left[80], right[80], upper[80];
    std::strcpy(left, c.s);
    std::strcpy(right, c.s);
    trim_left(left);
    trim_right(right);
    upper_copy(upper, c.s);
    EXPECT_EQ(left, c.left) << "[" << c.s << "]";
    EXPECT_EQ(right, c.right) << "[" << c.s << "]";
    EXPECT_EQ(upper, c.upper) << "[" << c.s << "]";
  }
}

TEST(Strings, VowelRuleKeepsTheCaseOfVowelsOnly) {
  const std::string in = "aeiouAEIOUbzBZ1 \xE9";
  const std::string want = "aeiouAEIOUBZBZ1 \xE9";
  for (size_t i = 0; i < in.size(); ++i)
    EXPECT_EQ(apply_vowel_rule(static_cast<unsigned char>(in[i])),
              static_cast<unsigned char>(want[i]))
        << "[" << in[i] << "]";
}

}  // namespace
