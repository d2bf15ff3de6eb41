// The LOOK dialog, the translation editor and WORD on the headless machine:
// scripted keys in; the screen, the dictionary files and the buffers out.
#include "input/dialogs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "common/key_codes.h"
#include "common/settings.h"
#include "dict/dictionary.h"
#include "platform/backend/headless/headless.h"
#include "platform/bgi.h"
#include "shell/question_input.h"
#include "shell/shell.h"
#include "support/test_env.h"
#include "ui/main_screen.h"
#include "ui/text_output.h"
#include "ui/window_table.h"

namespace {

constexpr int16_t LOOK_WORD_BOX = SLOT_LOOK_WORD;
constexpr int16_t LOOK_BUTTON = SLOT_LOOK_BUTTON;
constexpr int16_t HELP_LINE_BOX = SLOT_HELP_LINE;

// Pads a translation with blanks to the fixed 73 characters of one record, so "a pet" gets 68 of
// them. The text must not be longer than 73: the unsigned subtraction would wrap to a huge count
// and std::string would throw.
std::string record(const std::string& translation) {
  return translation + std::string(73 - translation.size(), ' ');
}

// The pixels inside a window's margin, row by row.
std::vector<uint8_t> interior(const WindowRec& w) {
  std::vector<uint8_t> px;
  // Both ends are inclusive, so with a margin of 0 this covers width + 1 columns and height + 1
  // rows.
  for (int y = w.y + w.margin; y <= w.y + w.height - w.margin; ++y)
    for (int x = w.x + w.margin; x <= w.x + w.width - w.margin; ++x)
      px.push_back(headless::pixel(x, y));
  return px;
}
// True when every pixel has the fill colour. An empty list counts as blank too.
bool blank(const std::vector<uint8_t>& px, uint8_t fill = 0) {
  for (uint8_t p : px)
    if (p != fill) return false;
  return true;
}

// Queues key codes for the script. A code above 0xFF goes in as an extended key by its high byte
// alone, so 0x4400 becomes ext_key(0x44); smaller codes go in as plain characters.
void events(std::initializer_list<unsigned> keys) {
  for (unsigned k : keys) {
    if (k > 0xFF)
      headless::ext_key(uint8_t(k >> 8));
    else
      headless::key(uint8_t(k));
  }
}

// Each test starts with a dictionary of one word: a six-character key padded with blanks and its
// 73-character record.
struct LookDialog : ::testing::Test {
  TestDir dir;

  void SetUp() override {
    // The 8 bytes are the seven letters and the terminating null.
    std::memcpy(prog_name, "KESTRIM", 8);
    dir.write("kestrim.ind", "CaT   ");
    dir.write("kestrim.dat", record("a pet"));
    load_dictionary();
    int driver = VGA, mode = VGAHI;
    initgraph(&driver, &mode, "");
    // getmaxx and getmaxy answer for the current graphics mode, so they have to come after
    // initgraph.
    max_x = int16_t(getmaxx());
    max_y = int16_t(getmaxy());
    init_window_table();
    draw_main_screen();
    headless::set_idle_limit_ms(2000);
  }
  void TearDown() override { closegraph(); }

  // Runs the dialog until its script is used up, for a look at the screen
  // while it waits for the next key.
  void look_until_idle() { EXPECT_THROW(look_dialog(), headless::ScriptExhausted); }

  // The message log shows exactly these lines, in this order.
  void expect_messages(std::initializer_list<const char*> lines) {
    // The log is copied first because the messages below change it. The expected lines then go
    // through system_message as well, so equal text gives equal pixels. Afterwards the log holds
    // the expected lines, not the dialog's own output.
    std::vector<uint8_t> seen = interior(log_window);
    EXPECT_FALSE(blank(seen));
    system_message("");
    for (const char* line : lines) system_message(line);
    EXPECT_EQ(seen, interior(log_window)) << "the log differs from the expected lines";
  }

  void expect_all_switched_off() {
    EXPECT_EQ(win_table[LOOK_BUTTON].state, 0);
    EXPECT_EQ(win_table[LOOK_WORD_BOX].state, 0);
    EXPECT_EQ(win_table[HELP_LINE_BOX].state, 0);
  }
  // Read back from the file, so the checks see what was stored and not a buffer in memory.
  std::string dat() {
    auto b = dir.read("kestrim.dat");
    return std::string(b.begin(), b.end());
  }
};

TEST_F(LookDialog, EscClearsTheBoxesStoresNothingAndKeepsTheLookWord) {
  // The whole script is queued before the dialog starts and is used up as the dialog asks for
  // keys.
  headless::keys("ab");
  events({KEY_ESC});
  look_dialog();
  EXPECT_STREQ(look_word, "aB");
  EXPECT_TRUE(blank(interior(win_table[LOOK_WORD_BOX])));
  EXPECT_TRUE(blank(interior(win_table[HELP_LINE_BOX])));
  EXPECT_EQ(dat(), record("a pet"));
  EXPECT_EQ(dict_dirty, 0);
  expect_all_switched_off();
  expect_messages({"Input word for database."});
}

TEST_F(LookDialog, EnterWithoutAWordLooksNothingUp) {
  // A word of blanks alone counts as no word, just like an empty one.
  for (const char* typed : {"", "   "}) {
    SCOPED_TRACE(std::string("typed \"") + typed + "\"");
    system_message("");
    headless::keys(typed);
    events({KEY_ENTER});
    look_dialog();
    EXPECT_EQ(dict_dirty, 0);
    EXPECT_EQ(dict_pos, 0);
    expect_all_switched_off();
    expect_messages({"Input word for database.", "Word is not input."});
  }
}

TEST_F(LookDialog, KnownWordIsEditedAndReplacedInPlace) {
  // F2 and F6 inside the dialog and the editor do nothing.
  headless::keys("  CaT");
  events({KEY_F6, KEY_F2, KEY_ENTER});
  // Typing goes on at the end of the stored text: "a pet" and "s, 2!" make "a pets, 2!".
  headless::keys("s, 2!");
  events({KEY_F2, KEY_ENTER});
  look_dialog();
  EXPECT_STREQ(look_word, "  CaT");  // the leading blanks stay here only
  EXPECT_EQ(dat(), record("a pets, 2!"));
  EXPECT_EQ(dict_count, 1);
  EXPECT_EQ(dict_dirty, 1);
  EXPECT_FALSE(blank(interior(win_table[LOOK_WORD_BOX])));
  EXPECT_FALSE(blank(interior(win_table[HELP_LINE_BOX])));
  expect_all_switched_off();
  expect_messages({"Input word for database.", "Looking for...", "Edit translation string."});
}

TEST_F(LookDialog, TranslationEditorStartsWithTheStoredText) {
  // Replaces the file after SetUp loaded the dictionary. The key and the record's length stay the
  // same, so the loaded index still fits.
  dir.write("kestrim.dat", record("a pet\t   "));
  headless::keys("CaT");
  events({KEY_ENTER});
  look_until_idle();
  std::vector<uint8_t> shown = interior(win_table[HELP_LINE_BOX]);
  EXPECT_FALSE(blank(shown));

  // The same box drawn by the editor given the text without its blanks.
  char result[80], text[80] = "a pet";
  EXPECT_THROW(edit_translation(result, text), headless::ScriptExhausted);
  EXPECT_EQ(shown, interior(win_table[HELP_LINE_BOX]));
}

TEST_F(LookDialog, EscInTheEditorKeepsTheOldRecord) {
  headless::keys("CaT");
  events({KEY_ENTER});
  headless::keys("xyz");
  events({KEY_ESC});
  look_dialog();
  EXPECT_EQ(dat(), record("a pet"));
  EXPECT_EQ(dict_dirty, 0);
  expect_all_switched_off();
}

TEST_F(LookDialog, NewWordIsAdded) {
  headless::keys("dog");
  events({KEY_ENTER});
  headless::keys("a dog, 4 legs.");
  events({KEY_ENTER});
  look_dialog();
  EXPECT_EQ(dat(), record("a pet") + record("a dog, 4 legs."));
  EXPECT_EQ(dict_count, 2);
  // Keys are compared over all six bytes, padding included; the typed "dog" is stored as "DoG   ".
  EXPECT_EQ(std::memcmp(dict_key_ptrs[1], "DoG   ", 6), 0);
  expect_all_switched_off();
  expect_messages({"Input word for database.", "Looking for...", "Word is not found."});
}

TEST_F(LookDialog, NewWordWithAnEmptyTranslationIsNotStored) {
  headless::keys("dog");
  events({KEY_ENTER});
  // Blanks alone count as an empty translation.
  headless::keys("  ");
  events({KEY_ENTER});
  look_dialog();
  EXPECT_EQ(dat(), record("a pet"));
  EXPECT_EQ(dict_count, 1);
  EXPECT_EQ(dict_dirty, 0);
  EXPECT_TRUE(blank(interior(win_table[LOOK_WORD_BOX])));
  EXPECT_STREQ(look_word, "DoG");
  expect_all_switched_off();
}

TEST_F(LookDialog, SeventhCharacterOfTheWordNeverAppears) {
  headless::keys("BCDFGH");
  look_until_idle();
  std::vector<uint8_t> six = interior(win_table[LOOK_WORD_BOX]);
  EXPECT_FALSE(blank(six));

  headless::keys("BCDFGHK");
  look_until_idle();
  EXPECT_EQ(six, interior(win_table[LOOK_WORD_BOX]));
  EXPECT_STREQ(look_word, "BCDFGHK");  // the copy taken right after the key

  headless::keys("BCDFGHK");
  // The first Enter ends the word, the second the empty translation of this unknown word.
  events({KEY_ENTER, KEY_ENTER});
  look_dialog();
  EXPECT_STREQ(look_word, "BCDFGH");
  EXPECT_EQ(dict_count, 1);  // the empty translation stored nothing
}

TEST_F(LookDialog, SeventyFourthCharacterOfTheTranslationNeverAppears) {
  std::string full(73, '.');
  headless::keys("dog");
  events({KEY_ENTER});
  headless::keys(full);
  look_until_idle();
  std::vector<uint8_t> shown = interior(win_table[HELP_LINE_BOX]);
  EXPECT_FALSE(blank(shown));

  // The box redrawn after one character more: the cut takes it off again.
  headless::keys("W");
  char result[80], text[80];
  std::strcpy(text, full.c_str());
  EXPECT_THROW(edit_translation(result, text), headless::ScriptExhausted);
  EXPECT_EQ(shown, interior(win_table[HELP_LINE_BOX]));

  // Two characters too many, then Enter: the result must still be the 73 dots. The text is filled
  // in afresh below, so nothing depends on what the run before left there.
  headless::keys("WW");
  events({KEY_ENTER});
  std::strcpy(text, full.c_str());
  edit_translation(result, text);
  EXPECT_EQ(std::string(result), full);
}

TEST_F(LookDialog, WordAfterEscInsertsTheLookWordEveryTime) {
  char question[80] = "HeLLo   ";
  // F6 opens LOOK from the question line, and Esc leaves it with "aB" as the look word. Each F2
  // then adds one blank and that word; the three blanks that ended the question shrink to one.
  events({KEY_F6});
  headless::keys("ab");
  events({KEY_ESC, KEY_F2, KEY_F2, KEY_ENTER});
  EXPECT_EQ(question_input(question), KEY_ENTER);
  EXPECT_STREQ(question, "HeLLo aB aB");
}

}  // namespace
