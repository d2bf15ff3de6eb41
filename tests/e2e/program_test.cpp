// The real program in a real window: started in a fresh run directory, asked
// questions, saved, and ended every way a user ends it.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "e2e_harness.h"

namespace {

const char* const kLastLine = "End KESTRIM  program\n";
const char* const kNoAdapter = "It's neccessary VGA or MCGA adapter for correct program work \n";

using e2e::ends_with;
using e2e::eventually;

// Pixels of the conversation window shown in colour 11, the colour of replies.
int reply_pixels(e2e::Session& s) {
  const e2e::Screenshot shot = s.screenshot();
  return shot.ok ? e2e::conversation_pixels(shot, e2e::ega_colour(11)) : -1;
}

using e2e::message_box_window;

struct Program : e2e::ProgramTest {
  bool saved() const {
    return e2e::read_file(dir.file("KESTRIM.m0")).size() == 32775 &&
           e2e::read_file(dir.file("KESTRIM.ch")).size() == 266;
  }
};

TEST_F(Program, FreshStartQuestionsSaveAndExit) {
  start();
  EXPECT_NE(session.output().find("FILE KESTRIM.ch not found\n"), std::string::npos)
      << "reported before the window opened";
  // A, A again, then HI twice: full stops first, then the reply H.
  ASSERT_TRUE(session.type("A"));
  ASSERT_TRUE(session.key("Return"));
  ASSERT_TRUE(session.key("Return"));
  ASSERT_TRUE(session.key("Escape"));
  ASSERT_TRUE(session.type("HI"));
  ASSERT_TRUE(session.key("Return"));
  int stops = 0;
  EXPECT_TRUE(eventually([&] { return (stops = reply_pixels(session)) > 0; }))
      << session.diagnostics();
  ASSERT_TRUE(session.key("Return"));
  EXPECT_TRUE(eventually([&] { return reply_pixels(session) > stops + 10; }))
      << "the reply H appears in colour 11";

  EXPECT_FALSE(saved());
  ASSERT_TRUE(session.key("F3"));
  EXPECT_TRUE(eventually([&] { return saved(); })) << session.diagnostics();
  EXPECT_TRUE(session.running()) << "a save goes on with the conversation";

  end();
  EXPECT_TRUE(ends_with(session.output(), kLastLine)) << session.output();
}

TEST_F(Program, ByeEndsTheRunAndTheNextRunFindsWhatWasLearned) {
  start();
  ASSERT_TRUE(session.type("HOW ARE YOU"));
  ASSERT_TRUE(session.key("Return"));
  ASSERT_TRUE(session.key("Escape"));
  ASSERT_TRUE(session.type("bye"));
  ASSERT_TRUE(session.key("Return"));
  EXPECT_EQ(end_code(), 1);
  EXPECT_TRUE(ends_with(session.output(), kLastLine)) << session.output();
  ASSERT_TRUE(saved());
  const std::string ch = e2e::read_file(dir.file("KESTRIM.ch"));
  EXPECT_NE(ch.find('H', 7), std::string::npos) << "the question was learned";

  e2e::Session again;
  ASSERT_TRUE(again.start(e2e::kestrim_path(), {}, dir.path)) << again.diagnostics();
  ASSERT_TRUE(again.find_window()) << again.diagnostics();
  EXPECT_EQ(again.output().find("not found"), std::string::npos) << again.output();
  ASSERT_TRUE(again.type("1"));
  ASSERT_TRUE(again.key("F7"));
  int code = -1;
  EXPECT_TRUE(again.wait_exit(15000, &code));
  EXPECT_EQ(code, 1);
  EXPECT_EQ(e2e::read_file(dir.file("KESTRIM.ch")), ch) << "nothing new was asked";
}

TEST_F(Program, CloseButtonAndTerminationSignalSaveAndEndWithCodeOne) {
  start();
  ASSERT_TRUE(session.type("HI"));
  ASSERT_TRUE(session.key("Return"));
  ASSERT_TRUE(session.close_window());
  EXPECT_EQ(end_code(), 1);
  EXPECT_TRUE(ends_with(session.output(), kLastLine)) << session.output();
  EXPECT_TRUE(saved());

  e2e::Session again;
  ASSERT_TRUE(again.start(e2e::kestrim_path(), {}, dir.path)) << again.diagnostics();
  ASSERT_TRUE(again.find_window()) << again.diagnostics();
  ASSERT_TRUE(again.send_signal(SIGTERM));
  int code = -1;
  EXPECT_TRUE(again.wait_exit(15000, &code)) << again.diagnostics();
  EXPECT_EQ(code, 1);
  EXPECT_TRUE(ends_with(again.output(), kLastLine)) << again.output();
}

// SLEEP's caption is lit in red while it runs.
bool sleep_lit(e2e::Session& s) {
  const e2e::Screenshot shot = s.screenshot();
  for (int y = 341; shot.ok && y < 365; ++y)
    for (int x = 21; x < 130; ++x)
      if (shot.picture_pixel(x, y) == e2e::Rgb{255, 0, 0}) return true;
  return false;
}

TEST_F(Program, AClickWhileDreamingDoesNotActLaterWhereThePointerHasGone) {
  start();
  ASSERT_TRUE(session.key("F5"));
  ASSERT_TRUE(eventually([&] { return sleep_lit(session); })) << session.diagnostics();
  // On the bare background while SLEEP runs, then the pointer left on EXIT
  // (beside the help dialog's hidden records) and a key to wake up.
  ASSERT_TRUE(session.click(160, 45));
  ASSERT_TRUE(session.move_to(560, 382));
  ASSERT_TRUE(session.key("q"));
  // Awake: the mouse has been looked at again.
  ASSERT_TRUE(eventually([&] { return !session.running() || !sleep_lit(session); }));
  const int before = reply_pixels(session);
  ASSERT_TRUE(session.type("HI"));
  ASSERT_TRUE(session.key("Return"));
  EXPECT_TRUE(eventually([&] { return !session.running() || reply_pixels(session) > before; }));
  ASSERT_TRUE(session.running()) << "the old click ended the program\n" << session.diagnostics();
  EXPECT_FALSE(e2e::file_exists(dir.file("KESTRIM.m0"))) << "nothing was saved: no farewell ran";
  end();
}

// Processor time is measured, so this stays out of the sanitizer build.
struct ProgramPerf : Program {};

TEST_F(ProgramPerf, WaitingForAQuestionCostsAlmostNoProcessorTime) {
  start();
  ASSERT_TRUE(session.type("HI"));
  ASSERT_TRUE(session.key("Return"));
  ASSERT_TRUE(eventually([&] { return reply_pixels(session) > 0; })) << session.diagnostics();
  const double used = session.cpu_seconds_over(4);
  EXPECT_GE(used, 0);
  EXPECT_LT(used, 0.04) << "under 1% of a core over four seconds";
  end();
}

// The program's own line says "current directory"; the box, for a start
// from the menu, says which one, and the program ends once it is answered.
TEST_F(Program, WithoutThePictureItSaysSoInABoxAndEndsWithCodeFour) {
  ASSERT_EQ(unlink(dir.file("chip.map").c_str()), 0);
  ASSERT_TRUE(session.start(e2e::kestrim_path(), {}, dir.path)) << session.diagnostics();
  std::string box;
  ASSERT_TRUE(eventually([&] { return !(box = message_box_window(session.display())).empty(); }))
      << session.diagnostics();
  EXPECT_TRUE(eventually([&] {
    return session.error_output().find("kestrim: KESTRIM cannot read its picture chip.map in " +
                                       dir.path + " (No such file or directory)") !=
           std::string::npos;
  })) << session.diagnostics();
  EXPECT_TRUE(session.running()) << "the box holds the end until it is answered";
  e2e::run({"xdotool", "key", "--window", box, "Return"}, {{"DISPLAY", session.display()}});
  EXPECT_EQ(end_code(), 4);
  EXPECT_TRUE(
      ends_with(session.output(), "Verify the existence of  CHIP.MAP  file in current directory\n"))
      << session.output();
  EXPECT_FALSE(e2e::file_exists(dir.file("KESTRIM.m0")));
}

TEST_F(Program, ABadSwitchEndsWithCodeTwoAndTheUsageLine) {
  ASSERT_TRUE(session.start(e2e::kestrim_path(), {"/S"}, dir.path)) << session.diagnostics();
  EXPECT_EQ(end_code(), 2);
  EXPECT_EQ(session.output(),
            "Not correct comand line key for sound blaster\n Run   KESTRIM.EXE [-S]\n");
}

// Two starts from the menu share one data directory: the second says so on
// standard output and in a box of its own, and ends when the box is closed,
// with code 6, leaving the first and its files alone.
TEST_F(Program, ASecondStartInTheSameDirectorySaysSoInABoxAndEnds) {
  start();
  ASSERT_TRUE(session.type("HELLO"));
  ASSERT_TRUE(session.key("Return"));
  const std::string said = "KESTRIM is already running in " + dir.path +
                           ". Only one can use the files there; this one ends.\n";
  // Once with standard error a file of its own, once sent where standard
  // output goes (2>&1, as at a terminal): there the line is written once.
  for (const bool together : {false, true}) {
    SCOPED_TRACE(together ? "2>&1" : "standard error apart");
    e2e::Session second;
    ASSERT_TRUE(second.server_ok());
    if (together) {
      ASSERT_TRUE(
          second.start("/bin/sh", {"-c", "exec \"$0\" 2>&1", e2e::kestrim_path()}, dir.path))
          << second.diagnostics();
    } else {
      ASSERT_TRUE(second.start(e2e::kestrim_path(), {}, dir.path)) << second.diagnostics();
    }
    EXPECT_TRUE(second.wait_output(said)) << second.diagnostics();
    // The box is the only window on the second's display; Return closes it.
    int code = -1;
    bool box_shown = false;
    EXPECT_TRUE(eventually([&] {
      if (!second.running()) return true;
      const std::string box = message_box_window(second.display());
      box_shown = box_shown || !box.empty();
      if (!box.empty())
        e2e::run({"xdotool", "key", "--window", box, "Return"}, {{"DISPLAY", second.display()}});
      return second.wait_exit(500, &code);
    })) << second.diagnostics();
    EXPECT_TRUE(second.wait_exit(1000, &code));
    EXPECT_TRUE(box_shown) << second.diagnostics();
    EXPECT_EQ(code, 6);
    EXPECT_EQ(second.output(), said) << "it read no file, so it has nothing to report";
    EXPECT_EQ(second.error_output(), together ? "" : "kestrim: " + said);
  }
  EXPECT_FALSE(e2e::file_exists(dir.file("KESTRIM.m0")));

  EXPECT_TRUE(session.running()) << "the first goes on";
  ASSERT_TRUE(session.key("F7"));
  EXPECT_EQ(end_code(), 1);
  EXPECT_TRUE(saved());
}

// SDL is left to choose its driver, as on a user's machine: without a display
// it must not run in one that shows nothing.
// Standard error says what is missing, in one line of its own.
TEST(ProgramWithoutDisplay, EndsWithCodeOneAndTheAdapterMessage) {
  const struct {
    e2e::Env env;
    const char* said;
  } no_display[] = {
      {{{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}},
       "kestrim: no display to open the window on: DISPLAY is not set\n"},
      {{{"DISPLAY", ":65000"}, {"WAYLAND_DISPLAY", std::nullopt}},
       "kestrim: the display :65000 cannot be opened"},
  };
  for (const auto& without : no_display) {
    e2e::Env env = without.env;
    SCOPED_TRACE(env[0].second.value_or("DISPLAY unset"));
    env.push_back({"SDL_VIDEODRIVER", std::nullopt});
    e2e::RunDir dir;
    const e2e::RunResult r = e2e::run({"/bin/sh", "-c", "cd \"$0\" && exec \"$1\" 2>\"$2\"",
                                       dir.path, e2e::kestrim_path(), dir.file("errors")},
                                      env);
    ASSERT_TRUE(r.started);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, kNoAdapter);
    const std::string errors = e2e::read_file(dir.file("errors"));
    int kestrim_lines = 0;
    for (size_t at = errors.find("kestrim: "); at != std::string::npos;
         at = errors.find("kestrim: ", at + 1))
      ++kestrim_lines;
    EXPECT_EQ(kestrim_lines, 1) << errors;
    EXPECT_NE(errors.find(without.said), std::string::npos) << errors;
    EXPECT_FALSE(e2e::file_exists(dir.file("KESTRIM.m0")));
  }
}

TEST_F(Program, AnInvisibleDriverTheUserNamesIsTaken) {
  ASSERT_TRUE(session.start(e2e::kestrim_path(), {}, dir.path,
                            {{"SDL_VIDEODRIVER", "dummy"}, {"DISPLAY", std::nullopt}}))
      << session.diagnostics();
  // Its start-up lines are out before graphics opens; the run goes on.
  ASSERT_TRUE(session.wait_output("FILE KESTRIM.ch not found\n")) << session.diagnostics();
  ASSERT_TRUE(session.send_signal(SIGTERM));
  EXPECT_EQ(end_code(), 1);
  EXPECT_TRUE(ends_with(session.output(), kLastLine)) << session.output();
  EXPECT_EQ(session.output().find(kNoAdapter), std::string::npos);
}

}  // namespace
