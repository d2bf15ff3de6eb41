// The program's entry and exits: adapter check, command line, start-up,
// goodbye and the error exits.
#include "shell/shell.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "commands/commands.h"
#include "common/settings.h"
#include "engine/learned_files.h"
#include "input/keyboard.h"
#include "platform/backend/headless/headless.h"
#include "platform/bgi.h"
#include "platform/framebuffer.h"
#include "platform/mouse_driver.h"
#include "shell/welcome.h"
#include "support/test_env.h"
#include "ui/window_table.h"

namespace {

// Runs the parser as main would: the program name becomes argv[0] and a null pointer ends the
// list, so {"-S"} arrives with an argc of 2. The name goes in before any pointer is taken, because
// an insert moves the strings the pointers lead to. The result is kPieceReturned when the parser
// comes back, or else the exit code.
int parse(std::vector<std::string> args) {
  args.insert(args.begin(), "KESTRIM.EXE");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  return run_piece([&] { parse_command_line(static_cast<int>(args.size()), argv.data()); });
}

// Compared byte for byte with what the program prints, so the spelling and the doubled spaces
// belong to the expected text.
const char* const kUsage =
    "Not correct comand line key for sound blaster\n Run   KESTRIM.EXE [-S]\n";

TEST(CommandLine, SwitchesAndTheirEffects) {
  // Only a lone argument is judged: two "-S" or three stray words neither set the switch nor end
  // the program. An empty string still counts as an argument and is refused. "-Sound" passes as
  // "-S" does, while "S" without its dash does not.
  const struct {
    std::vector<std::string> args;
    int code;  // kPieceReturned, or the exit code
    int16_t sound;
  } cases[] = {
      {{}, kPieceReturned, 0},
      {{"-S"}, kPieceReturned, 1},
      {{"-s"}, kPieceReturned, 1},
      {{"-Sound"}, kPieceReturned, 1},
      {{"-S", "-S"}, kPieceReturned, 0},
      {{"x", "y", "z"}, kPieceReturned, 0},
      {{"S"}, 2, 0},
      {{"/S"}, 2, 0},
      {{"-"}, 2, 0},
      {{"-x"}, 2, 0},
      {{""}, 2, 0},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const auto& a : c.args) shown += "[" + a + "]";
    SCOPED_TRACE(shown);
    headless::install();
    // Both globals outlive a case: a 1 left by "-S", or a name filled in earlier, would let a
    // later case pass without the parser having done anything.
    sound_switch = 0;
    std::memset(prog_name, 0, sizeof prog_name);
    EXPECT_EQ(parse(c.args), c.code);
    EXPECT_EQ(sound_switch, c.sound);
    EXPECT_STREQ(prog_name, "KESTRIM") << "filled before any check";
    EXPECT_EQ(headless::stdout_text(), c.code == 2 ? kUsage : "");
  }
}

TEST(ErrorExit, MessagesAndCodes) {
  // The picture could not be read in the directory KESTRIM works in.
  const std::string unreadable =
      "KESTRIM cannot read its picture chip.map in " + std::filesystem::current_path().string() +
      " (No such file or directory), the directory it works in; it ends.";
  const struct {
    int16_t code;
    const char* text;
    std::string errors;  // standard error
    std::vector<std::string> boxes;
  } cases[] = {
      {1, "It's neccessary VGA or MCGA adapter for correct program work \n", "", {}},
      {2, kUsage, "Try 'kestrim --help' for more information.\n", {}},
      {4,
       "Verify the existence of  CHIP.MAP  file in current directory\n",
       "kestrim: " + unreadable + "\n",
       {"KESTRIM: " + unreadable}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    headless::install();
    // Eight bytes take in the terminating zero. The name is set by hand because
    // parse_command_line, which fills it, does not run here.
    std::memcpy(prog_name, "KESTRIM", 8);
    int driver = VGA, mode = VGAHI;
    // Only the picture error comes up with graphics already open, so this is the case in which the
    // closed screen checked below shows that error_exit shut it.
    if (c.code == 4) initgraph(&driver, &mode, "");
    testing::internal::CaptureStderr();
    EXPECT_EQ(run_piece([&] {
                // Set inside the piece, directly before the call, so that no library call in
                // between can change it. ENOENT is where the "No such file or directory" in the
                // expected text comes from.
                errno = ENOENT;
                error_exit(c.code);
              }),
              c.code);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.errors);
    EXPECT_EQ(headless::stdout_text(), c.text);
    EXPECT_EQ(headless::message_boxes(), c.boxes);
    EXPECT_FALSE(graphics_open()) << "the message is read on the text screen";
  }
}

TEST(Program, WithoutADisplayItEndsBeforeReadingAnyFile) {
  TestDir dir;
  headless::set_display_available(false);
  EXPECT_EQ(display_combination(), 0x00);
  EXPECT_EQ(run_program({"-S"}), 1);
  // Goodbye also ends with code 1, so it is the text that tells this exit from an ordinary one.
  EXPECT_EQ(headless::stdout_text(),
            "It's neccessary VGA or MCGA adapter for correct program work \n");
  EXPECT_EQ(sound_switch, 0) << "the adapter is checked before the command line";
}

TEST(Program, ABadSwitchEndsWithCodeTwoBeforeAnyFileIsRead) {
  TestDir dir;
  // The adapter check has to pass first, or the run would end with code 1 and never reach the
  // switch.
  EXPECT_EQ(display_combination(), 0x08);
  EXPECT_EQ(run_program({"/S"}), 2);
  EXPECT_EQ(headless::stdout_text(), kUsage);
}

// A picture that is not there, or one that cannot be read, is said in a box
// that names the directory KESTRIM works in: a start from the menu, in the
// user's data directory, shows no terminal.
TEST(Program, AnUnreadablePictureClosesGraphicsAndEndsWithCodeFourAndABox) {
  const struct {
    const char* name;
    // Lambdas without captures convert to this plain function pointer, so each case gets its
    // directory as an argument.
    void (*spoil)(const TestDir&);
    const char* why;
  } cases[] = {
      {"missing", [](const TestDir& d) { std::remove(d.file("chip.map").c_str()); },
       "No such file or directory"},
      {"a directory",
       [](const TestDir& d) {
         // The file has to go first, since a directory cannot be created under a name that a file
         // holds.
         std::remove(d.file("chip.map").c_str());
         std::filesystem::create_directory(d.file("chip.map"));
       },
       "Is a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestDir dir;
    c.spoil(dir);
    testing::internal::CaptureStderr();
    EXPECT_EQ(run_program({}), 4);
    const std::string errors = testing::internal::GetCapturedStderr();
    const std::string out = headless::stdout_text();
    const std::string last = "Verify the existence of  CHIP.MAP  file in current directory\n";
    // A shorter output would make the subtraction below wrap round and substr throw, so the test
    // stops here instead. Only the tail is compared, which leaves room for lines printed earlier
    // in the run.
    ASSERT_GE(out.size(), last.size());
    EXPECT_EQ(out.substr(out.size() - last.size()), last);
    EXPECT_FALSE(graphics_open());
    const std::string said = "KESTRIM cannot read its picture chip.map in " +
                             std::filesystem::current_path().string() + " (" + c.why +
                             "), the directory it works in; it ends.";
    EXPECT_EQ(headless::message_boxes(), std::vector<std::string>{"KESTRIM: " + said});
    EXPECT_NE(errors.find("kestrim: " + said + "\n"), std::string::npos) << errors;
  }
}

TEST(StartUp, OpensTheScreenWithItsColoursAndConfinesTheMouse) {
  TestDir dir;
  std::memcpy(prog_name, "KESTRIM", 8);
  start_up();
  EXPECT_TRUE(graphics_open());
  EXPECT_EQ(max_x, 639);
  EXPECT_EQ(max_y, 479);
  const Framebuffer& fb = framebuffer();
  // Palette levels run from 0 to 63. Entry 5 is the activity colour, black until the program is
  // busy.
  const struct {
    int entry;
    uint8_t r, g, b;
  } colours[] = {{3, 13, 13, 13}, {5, 0, 0, 0}, {4, 63, 0, 0}};
  for (const auto& c : colours) {
    EXPECT_EQ(fb.palette[c.entry].r, c.r) << c.entry;
    EXPECT_EQ(fb.palette[c.entry].g, c.g) << c.entry;
    EXPECT_EQ(fb.palette[c.entry].b, c.b) << c.entry;
  }
  EXPECT_EQ(fb.border, 3);
  // The pointer stops six pixels short of the right and bottom edges: 639 - 6 = 633 and 479 - 6 =
  // 473.
  const MouseRange range = mouse_driver_range();
  EXPECT_EQ(range.min_x, 1);
  EXPECT_EQ(range.max_x, 633);
  EXPECT_EQ(range.min_y, 1);
  EXPECT_EQ(range.max_y, 473);
  EXPECT_EQ(win_table[SLOT_SPEAKER_BUTTON].state, 0) << "SPEAKER stays off without -S";
}

TEST(StartUp, TheSpeakerSwitchLightsTheSpeakerButton) {
  TestDir dir;
  std::memcpy(prog_name, "KESTRIM", 8);
  // Has to be set before start_up, which carries the switch over into the button's state.
  sound_switch = 1;
  start_up();
  EXPECT_EQ(win_table[SLOT_SPEAKER_BUTTON].state, 1);
}

TEST(Goodbye, SavesClosesGraphicsAndSaysSoLast) {
  TestDir dir;
  std::memcpy(prog_name, "KESTRIM", 8);
  start_up();
  // Drops what start_up recorded, so the output and commands checked below are those of goodbye
  // alone.
  headless::clear_records();
  // Any count other than zero would do; it shows that the zero found afterwards was written by
  // goodbye.
  autosave_ticks = 77;
  EXPECT_EQ(run_piece([] { goodbye(); }), 1);
  // Each file is its table plus seven bytes: 16384 words of bit memory make 32768 + 7 = 32775, and
  // the character table gives 259 + 7 = 266.
  EXPECT_EQ(dir.read("KESTRIM.m0").size(), 32775u);
  EXPECT_EQ(dir.read("KESTRIM.ch").size(), 266u);
  EXPECT_EQ(autosave_ticks, 0);
  EXPECT_FALSE(graphics_open());
  EXPECT_EQ(headless::stdout_text(), "End KESTRIM  program\n");
  EXPECT_TRUE(headless::commands().empty()) << "nothing is spoken with SPEAKER off";
}

TEST(Goodbye, SpeaksTheFarewellWithTheSpeakerOn) {
  TestDir dir;
  std::memcpy(prog_name, "KESTRIM", 8);
  sound_switch = 1;
  start_up();
  headless::clear_records();
  EXPECT_EQ(run_piece([] { goodbye(); }), 1);
  std::string spoken;
  // The bar keeps the phrases apart, so a search cannot match across the end of one command and
  // the start of the next.
  for (const auto& c : headless::commands()) spoken += c.argument + "|";
  EXPECT_NE(spoken.find("Saving system data"), std::string::npos) << spoken;
  EXPECT_NE(spoken.find("Chaa!o."), std::string::npos) << spoken;
}

TEST(PressAnyKey, RestartsTheAutosaveCount) {
  TestDir dir;
  std::memcpy(prog_name, "KESTRIM", 8);
  start_up();
  autosave_ticks = 599;
  press_any_key_prompt();
  EXPECT_EQ(autosave_ticks, 0);
}

}  // namespace
