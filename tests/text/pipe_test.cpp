// kestrim-text in a pipe: one reply line for each question asked, written as
// it is composed, nothing else on standard output; what it learns is what the
// independent model of the memory and the reply generator says; a line is
// what the window's question prompt makes of the same keys.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/test_env.h"
#include "text/text_harness.h"

namespace {

#include "text/reference/pipe_reference.inc"

// The generator of reference/pipe_model.py, line for line.
constexpr int kQuestions = 10000;
const char* const kWords[] = {"A",  "I",  "O",  "UP", "IS", "it", "me",
                              "NO", "GO", "SO", "we", "HI", "OK", "you"};
constexpr char kJunk[] = "12 34;;";

std::string pipe_input() {
  uint32_t state = 2027;
  auto next = [&](uint32_t n) {
    state = (state * 1103515245u + 12345u) & 0x7FFFFFFFu;
    return (state >> 16) % n;
  };
  std::string in;
  for (int i = 0; i < kQuestions; ++i) {
    if (i % 97 == 0) in += std::string(kJunk) + "\n";
    const uint32_t count = 1 + next(2);
    std::string q;
    for (uint32_t w = 0; w < count; ++w) {
      if (w) q += ' ';
      q += kWords[next(static_cast<uint32_t>(std::size(kWords)))];
    }
    // Some lines come from a system that ends them with CR LF.
    in += q + (i % 13 == 0 ? "\r\n" : "\n");
  }
  return in;
}

uint64_t fnv1a(const std::string& data) {
  uint64_t h = 0xCBF29CE484222325ULL;
  for (unsigned char b : data) h = (h ^ b) * 0x100000001B3ULL;
  return h;
}

TEST(TextPipe, TenThousandQuestionsGiveTenThousandLinesAndTheModelsFiles) {
  TestDir dir;
  const text::Result r = text::run(dir.path, pipe_input());
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::vector<std::string> replies = text::lines(r.out);
  ASSERT_EQ(replies.size(), size_t(kPipeQuestions));
  for (size_t i = 0; i < std::size(kPipeFirstReplies); ++i)
    EXPECT_EQ(replies[i], kPipeFirstReplies[i]) << "reply " << i;
  EXPECT_EQ(fnv1a(r.out), kPipeRepliesHash);
  EXPECT_EQ(fnv1a(text::read_file(dir.file("KESTRIM.m0"))), kPipeMemoryHash);
  EXPECT_EQ(fnv1a(text::read_file(dir.file("KESTRIM.ch"))), kPipeTableHash);
  // The fresh directory's missing files are said, but not among the replies.
  EXPECT_NE(r.err.find("FILE KESTRIM.m0 not found"), std::string::npos) << r.err;
}

TEST(TextPipe, EachReplyComesAsItsQuestionIsAskedAndBlankLinesAskNothing) {
  TestDir dir;
  text::Process p(dir.path);
  ASSERT_TRUE(p.started());
  auto line_count = [&](size_t n) {
    return p.wait_output([n](const std::string& out) {
      return static_cast<size_t>(std::count(out.begin(), out.end(), '\n')) >= n;
    });
  };
  // The input stays open: the reply must come without waiting for more.
  ASSERT_TRUE(p.write("A\n"));
  ASSERT_TRUE(line_count(1)) << p.err();
  // Lines that hold nothing a question keeps ask nothing; the next question
  // gives the second line and no other.
  ASSERT_TRUE(p.write("\n   \n1234 ;:!\n\xC3\xA9\xC3\xA9\n\t\r\nA\n"));
  ASSERT_TRUE(line_count(2)) << p.err();
  // Replies to questions given together all come before it waits again,
  // also when what ends the input so far asks nothing.
  ASSERT_TRUE(p.write("A\nA\n\n"));
  ASSERT_TRUE(line_count(4)) << p.err();
  p.close_input();
  EXPECT_EQ(p.wait_exit(), 0) << p.err();
  EXPECT_EQ(text::lines(p.out()), (std::vector<std::string>{".", ".", ".", "."}));
}

// What the window's question prompt keeps of the keys typed: letters, the
// blank, ' , / \ with the vowel rule, at most 39 of them.
std::string kept_by_the_prompt(const std::string& line) {
  std::string kept;
  for (unsigned char c : line) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!letter && c != ' ' && c != '\'' && c != ',' && c != '/' && c != '\\') continue;
    if (kept.size() < 39) kept += static_cast<char>(c);
  }
  return kept;
}

TEST(TextPipe, ALineIsWhatThePromptKeepsOfItsKeys) {
  const std::string megabyte_line = std::string(1 << 20, 'k');
  const std::vector<std::string> raw = {
      "Hello there",
      // Past 39 characters nothing more is kept, however long the line.
      "the quick brown fox jumps over the lazy dog and runs far away",
      megabyte_line,
      std::string("with\0nul\0bytes", 14),
      "caf\xC3\xA9 na\xC3\xAFve \xE2\x9C\x93 done",
      "punct: a,b/c\\d 'e' \"f\" (g) [h] {i} 1+2=3 ;:!?",
      std::string("binary \x01\x02\x7F\x80\xFF\x1B[1m\x08 end"),
      "tabs\tand\tmore",
      "HeLLo ThErE",
      // The 40th character is past the cut that Enter makes as well, and the
      // blank before it ends the question it leaves.
      std::string(38, 'B') + " C",
  };
  std::string raw_in, kept_in;
  for (const std::string& line : raw) {
    raw_in += line + "\n";
    kept_in += kept_by_the_prompt(line) + "\n";
  }
  TestDir raw_dir;
  const text::Result from_raw = text::run(raw_dir.path, raw_in);
  TestDir kept_dir;
  const text::Result from_kept = text::run(kept_dir.path, kept_in);
  ASSERT_EQ(from_raw.exit_code, 0) << from_raw.err;
  ASSERT_EQ(from_kept.exit_code, 0) << from_kept.err;
  EXPECT_EQ(text::lines(from_raw.out).size(), raw.size());
  EXPECT_EQ(from_raw.out, from_kept.out);
  for (const char* file : {"KESTRIM.m0", "KESTRIM.ch"})
    EXPECT_EQ(text::read_file(raw_dir.file(file)), text::read_file(kept_dir.file(file))) << file;
}

TEST(TextPipe, BinaryInputWithoutALineEndIsTakenAsTheKeysWouldBe) {
  std::string noise;
  uint32_t seed = 7;
  for (int i = 0; i < 300000; ++i) {
    seed = seed * 1103515245u + 12345u;
    const char c = static_cast<char>(seed >> 24);
    if (c != '\n') noise += c;
  }
  TestDir noisy;
  const text::Result r = text::run(noisy.path, "A\n" + noise);
  TestDir plain;
  const text::Result kept = text::run(plain.path, "A\n" + kept_by_the_prompt(noise) + "\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // The last line without its line end is asked all the same.
  EXPECT_EQ(text::lines(r.out).size(), 2u);
  EXPECT_EQ(r.out, kept.out);
  EXPECT_EQ(text::read_file(noisy.file("KESTRIM.m0")), text::read_file(plain.file("KESTRIM.m0")));
}

TEST(TextPipe, CommandsSayNothingOnStandardOutput) {
  TestDir dir;
  const text::Result r = text::run(dir.path,
                                   ":store cat a small animal\n:look cat\n:look dog\n:save\n"
                                   ":help\n:nonsense\nA\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, ".\n");
  EXPECT_NE(r.err.find("CaT: a small animal"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Word is not found."), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(":nonsense"), std::string::npos) << r.err;
}

// A command is a line whose very first character is the colon, then one of
// the names whole, in any case; anything else is a question or no command.
TEST(TextPipe, ACommandIsAColonThenAWholeNameInAnyCase) {
  TestDir dir;
  const text::Result r = text::run(dir.path, ":HELP\n:he\n:e\n:exitnow\n :look cat\nA\n:ExIt\nA\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find(":store WORD TEXT"), std::string::npos) << r.err;
  for (const char* unknown : {"No command :he;", "No command :e;", "No command :exitnow;"})
    EXPECT_NE(r.err.find(unknown), std::string::npos) << unknown << " in\n" << r.err;
  // " :look cat" and the first A are asked; :ExIt ends before the last A.
  EXPECT_EQ(text::lines(r.out).size(), 2u) << r.out;
}

// The dictionary's own cuts and texts: six characters of the word, 73 of
// the translation, and a :store without a text keeps nothing.
TEST(TextPipe, StoreAndLookCutAsTheDictionaryDialogDoes) {
  TestDir dir;
  const std::string long_text =
      "abcdefghij klmnopqrst uvwxyz0123 456789ABCD EFGHIJKLMN "
      "OPQRSTUVWX YZabcdefgh ijklmnopqr";
  const text::Result r = text::run(
      dir.path, ":store cat\n:look cat\n:store elephants " + long_text + "\n:look elephant\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("Nothing to keep"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Word is not found."), std::string::npos) << "cat kept nothing\n" << r.err;
  EXPECT_NE(r.err.find("eLePHa: " + long_text.substr(0, 73) + "\n"), std::string::npos) << r.err;
}

}  // namespace
