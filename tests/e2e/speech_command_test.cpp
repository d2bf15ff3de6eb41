// The real program with speech commands of the test's own: the window goes
// on answering while one runs, a quit ends one that never ends, the user
// chooses the command, and a start that cannot speak says so.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_harness.h"
#include "support/process_group.h"

namespace {

namespace fs = std::filesystem;

const char* const kLastLine = "End KESTRIM  program\n";
const char* const kGreeting = "Hello.          Welcome   to    Velundra.";
const e2e::Rgb kGreetingRed = {255, 0, 0};
const e2e::Rgb kWhite = {255, 255, 255};

std::string write_command(const e2e::TempDir& dir, const std::string& name,
                          const std::string& body) {
  const std::string path = dir.file(name);
  e2e::write_file(path, "#!/bin/sh\n" + body);
  chmod(path.c_str(), 0755);
  return path;
}

// Records every phrase it is given in dir/said/NNNN. With hold, the first
// phrase waits until the test lets it go (dir/go), a minute at most.
std::string recording_command(const e2e::TempDir& dir, const std::string& name, bool hold) {
  fs::create_directories(dir.file("said"));
  std::string body = "d='" + dir.path + "'\n" +
                     "n=$(ls \"$d/said\" | wc -l)\n"
                     "printf '%s' \"$1\" > \"$d/said/$(printf '%04d' \"$n\")\"\n";
  if (hold) {
    body +=
        "if [ \"$n\" = 0 ]; then\n"
        "  i=0\n"
        "  while [ ! -e \"$d/go\" ] && [ $i -lt 1200 ]; do sleep 0.05; i=$((i+1)); done\n"
        "fi\n";
  }
  return write_command(dir, name, body);
}

std::vector<std::string> said(const e2e::TempDir& dir) {
  std::vector<std::string> files, out;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir.file("said"), ec)) {
    files.push_back(entry.path().string());
  }
  std::sort(files.begin(), files.end());
  for (const auto& f : files) out.push_back(e2e::read_file(f));
  return out;
}

size_t count_of(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

using e2e::message_box_window;

struct SpeechCommand : e2e::ProgramTest {
  e2e::TempDir tools;
  // The user's data directory, empty unless a test puts a `read` there.
  e2e::Env env = {{"XDG_DATA_HOME", tools.file("data")}};
  void start_speaking() {
    ASSERT_TRUE(session.start(e2e::kestrim_path(), {"-S"}, dir.path, env)) << session.diagnostics();
    ASSERT_TRUE(session.find_window()) << session.diagnostics();
  }
};

TEST_F(SpeechCommand, WhileItSpeaksTheWindowAnswersAndKeysWaitInOrder) {
  env.push_back({"KESTRIM_SPEECH_COMMAND", recording_command(tools, "say", true)});
  start_speaking();
  ASSERT_TRUE(e2e::eventually([&] { return said(tools).size() == 1; })) << session.diagnostics();
  EXPECT_EQ(said(tools)[0], kGreeting);

  // The greeting is spoken and not over: the desktop's ping is answered.
  EXPECT_TRUE(session.ping()) << "the window did not answer while the speech command ran";

  // A window laid over it and taken away: the picture is drawn again.
  ASSERT_TRUE(session.cover_window());
  EXPECT_TRUE(e2e::eventually([&] {
    const e2e::Screenshot shot = session.screenshot();
    return shot.ok && shot.at(shot.w / 2, shot.h / 2) == kWhite;
  }));
  session.uncover_window();
  EXPECT_TRUE(e2e::eventually([&] {
    const e2e::Screenshot shot = session.screenshot();
    return shot.ok && e2e::conversation_pixels(shot, kGreetingRed) > 500;
  })) << "the greeting is shown again while the speech command runs";

  // Typed meanwhile: the key that ends the welcome, then BYE, which ends the
  // run once they are taken in the order typed.
  ASSERT_TRUE(session.type("1BYE"));
  ASSERT_TRUE(session.key("Return"));
  EXPECT_TRUE(session.running());
  e2e::write_file(tools.file("go"), "");
  EXPECT_EQ(end_code(30000), 1);
  EXPECT_TRUE(e2e::ends_with(session.output(), kLastLine)) << session.output();
  const std::vector<std::string> phrases = said(tools);
  ASSERT_FALSE(phrases.empty());
  EXPECT_EQ(phrases.back(), "Chaa!o.");
}

enum class Quit { SIGNAL, CLOSE_BUTTON, DISPLAY_GONE };

struct Endless {
  const char* name;
  const char* body;  // writes its process id to $d/pid, then never ends
  Quit how;
};

struct EndlessSpeech : SpeechCommand, ::testing::WithParamInterface<Endless> {};

TEST_P(EndlessSpeech, AQuitEndsItSavesAndLeavesNoProcessBehind) {
  const Endless c = GetParam();
  const std::string body = "d='" + tools.path + "'\n" + c.body;
  env.push_back({"KESTRIM_SPEECH_COMMAND", write_command(tools, "say", body)});
  start_speaking();
  ASSERT_TRUE(e2e::eventually([&] { return e2e::file_exists(tools.file("pid")); }))
      << session.diagnostics();
  const int group = std::atoi(e2e::read_file(tools.file("pid")).c_str());
  ASSERT_GT(group, 0);

  switch (c.how) {
    case Quit::SIGNAL: ASSERT_TRUE(session.send_signal(SIGTERM)); break;
    case Quit::CLOSE_BUTTON: ASSERT_TRUE(session.close_window()); break;
    case Quit::DISPLAY_GONE: ASSERT_TRUE(session.kill_client()); break;
  }
  int code = -1;
  ASSERT_TRUE(session.wait_exit(10000, &code)) << "still running\n" << session.diagnostics();
  if (c.how == Quit::DISPLAY_GONE) {
    EXPECT_EQ(code, 5) << session.diagnostics();
  } else {
    EXPECT_EQ(code, 1);
    EXPECT_TRUE(e2e::ends_with(session.output(), kLastLine)) << session.output();
  }
  EXPECT_EQ(e2e::read_file(dir.file("KESTRIM.m0")).size(), 32775u) << "what was learned is saved";
  EXPECT_EQ(e2e::read_file(dir.file("KESTRIM.ch")).size(), 266u);
  EXPECT_EQ(left_in_group(group), 0) << "a process of the speech command is left behind";
  // Nothing more was said after the quit: only the endless greeting ran.
  EXPECT_EQ(count_of(e2e::read_file(tools.file("pid")), "\n"), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, EndlessSpeech,
    ::testing::Values(
        Endless{"Sleeps", "echo $$ >> \"$d/pid\"\nsleep 100000 &\nwait\n", Quit::SIGNAL},
        Endless{"IgnoresTheRequestToEnd",
                "trap '' TERM\necho $$ >> \"$d/pid\"\nsleep 100000 &\nwhile :; do wait; done\n",
                Quit::CLOSE_BUTTON},
        Endless{"OutlivesTheDisplay", "echo $$ >> \"$d/pid\"\nsleep 100000 &\nwait\n",
                Quit::DISPLAY_GONE}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

struct Choice {
  const char* name;
  int where;  // 0: none of the user's, 1: KESTRIM_SPEECH_COMMAND, 2: read in the data directory
  const char* named;  // KESTRIM_SPEECH_COMMAND without a recorder, or nullptr
  bool no_engine;     // the shipped command finds no espeak-ng on PATH
  const char* complaint;
};

struct ChosenSpeech : SpeechCommand, ::testing::WithParamInterface<Choice> {};

TEST_P(ChosenSpeech, TheUsersCommandSpeaksOrTheStartSaysWhyNothingWill) {
  const Choice c = GetParam();
  if (c.where == 1)
    env.push_back({"KESTRIM_SPEECH_COMMAND", recording_command(tools, "say", false)});
  if (c.where == 2) {
    fs::create_directories(tools.file("data/kestrim"));
    recording_command(tools, "data/kestrim/read", false);
  }
  if (c.named) env.push_back({"KESTRIM_SPEECH_COMMAND", c.named});
  if (c.no_engine) env.push_back({"PATH", tools.file("empty")});
  if (c.complaint) {
    // One box says why nothing will be heard; the window comes up while it
    // stands, and it stands until it is answered.
    ASSERT_TRUE(session.start(e2e::kestrim_path(), {"-S"}, dir.path, env)) << session.diagnostics();
    std::string box;
    ASSERT_TRUE(e2e::eventually(
        [&] { return !(box = message_box_window(session.display())).empty(); }, 30000))
        << session.diagnostics();
    ASSERT_TRUE(session.find_window(30000)) << session.diagnostics();
    EXPECT_EQ(message_box_window(session.display()), box) << "the box stands beside the window";
    EXPECT_TRUE(e2e::eventually([&] {
      return session.error_output().find(c.complaint) != std::string::npos;
    })) << "the box and the line on standard error say the same";
    // The box carries the class of the program's window, so the desktop
    // shows the two as one program's.
    const std::string box_class = e2e::window_class(session.display(), box);
    e2e::run({"xdotool", "key", "--window", box, "Return"}, {{"DISPLAY", session.display()}});
    EXPECT_TRUE(e2e::eventually([&] { return message_box_window(session.display()).empty(); }))
        << "one box, closed";
    const std::string own_class = e2e::window_class(session.display(), session.window_id());
    EXPECT_NE(own_class.find("WM_CLASS(STRING) = "), std::string::npos) << own_class;
    EXPECT_EQ(box_class, own_class);
  } else {
    start_speaking();
  }
  if (c.where != 0) {
    ASSERT_TRUE(e2e::eventually([&] { return !said(tools).empty(); })) << session.diagnostics();
    EXPECT_EQ(said(tools)[0], kGreeting) << "the text arrives whole, as one argument";
  }
  // Whatever the speech, the program runs on.
  ASSERT_TRUE(session.type("1"));
  ASSERT_TRUE(session.key("F7"));
  EXPECT_EQ(end_code(30000), 1);
  const std::string errors = session.error_output();
  EXPECT_EQ(count_of(errors, "kestrim: cannot speak"), c.complaint ? 1u : 0u) << errors;
  if (c.complaint) {
    EXPECT_NE(errors.find(c.complaint), std::string::npos) << errors;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Choices, ChosenSpeech,
    ::testing::Values(Choice{"NamedInTheEnvironment", 1, nullptr, false, nullptr},
                      Choice{"ReadInTheDataDirectory", 2, nullptr, false, nullptr},
                      Choice{"NamedButMissing", 0, "kestrim-no-such-speech", false,
                             "no speech command kestrim-no-such-speech found"},
                      Choice{"ShippedWithoutItsEngine", 0, nullptr, true, "needs espeak-ng"}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

// Without espeak-ng but with the desktop's speech service, the shipped
// command speaks through spd-say (a recording stand-in here), and the start
// has nothing to complain about.
TEST_F(SpeechCommand, TheShippedCommandSpeaksThroughSpdSayWhereEspeakIsMissing) {
  fs::create_directories(tools.file("speechd"));
  write_command(tools, "speechd/spd-say",
                "for a in \"$@\"; do printf '%s|' \"$a\"; done >> '" + tools.file("spd-said") +
                    "'\nprintf '\\n' >> '" + tools.file("spd-said") + "'\n");
  env.push_back({"PATH", tools.file("speechd")});
  start_speaking();
  ASSERT_TRUE(e2e::eventually([&] { return e2e::file_exists(tools.file("spd-said")); }, 30000))
      << session.diagnostics();
  ASSERT_TRUE(session.type("1"));
  ASSERT_TRUE(session.key("F7"));
  EXPECT_EQ(end_code(30000), 1);
  const std::string spoken = e2e::read_file(tools.file("spd-said"));
  EXPECT_EQ(spoken.rfind(std::string("--wait|--|") + kGreeting + "|\n", 0), 0u) << spoken;
  EXPECT_EQ(session.error_output().find("cannot speak"), std::string::npos)
      << "nor in a box: " << session.error_output();
}

// The box that says there is no speech fits whatever screen it is on, its
// text as large as the screen's resolution asks where there is room, in the
// program's own font where the desktop has none; and it stands over the
// window, which comes up meanwhile, until it is answered.
struct NoSpeechScreen {
  const char* name;
  int w, h, dpi;
  bool no_fonts;   // fontconfig knows no font at all
  int min_height;  // of the box, where the resolution makes its text large
  bool answered;   // else the program ends with the box standing, which goes with it
};

struct NoSpeechBox : ::testing::TestWithParam<NoSpeechScreen> {};

TEST_P(NoSpeechBox, FitsTheScreenAndStandsOverTheWindowUntilAnswered) {
  const std::string missing = e2e::missing_tools();
  if (!missing.empty()) GTEST_SKIP() << "needs " << missing;
  const NoSpeechScreen screen = GetParam();
  e2e::RunDir dir;
  e2e::TempDir tools;
  e2e::Env env = {{"XDG_DATA_HOME", tools.file("data")},
                  {"KESTRIM_SPEECH_COMMAND", "kestrim-no-such-speech"}};
  if (screen.no_fonts) {
    e2e::write_file(tools.file("fonts.conf"),
                    "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n");
    env.push_back({"FONTCONFIG_FILE", tools.file("fonts.conf")});
  }
  e2e::Session session(screen.w, screen.h, screen.dpi);
  ASSERT_TRUE(session.server_ok());
  ASSERT_TRUE(session.start(e2e::kestrim_path(), {"-S"}, dir.path, env)) << session.diagnostics();
  std::string box;
  ASSERT_TRUE(e2e::eventually(
      [&] { return !(box = message_box_window(session.display())).empty(); }, 30000))
      << session.diagnostics();
  ASSERT_TRUE(session.find_window(30000)) << session.diagnostics();
  EXPECT_EQ(message_box_window(session.display()), box) << "the box stands while the window is up";
  EXPECT_TRUE(e2e::eventually([&] {
    return e2e::stacked_above(session.display(), box, session.window_id());
  })) << "the box stands over the window, which came up after it";
  const e2e::Geometry g = e2e::window_on_screen(session.display(), box);
  EXPECT_GE(g.x, 0);
  EXPECT_GE(g.y, 0);
  EXPECT_LE(g.x + g.w, screen.w) << "box " << g.w << " x " << g.h << " at " << g.x << ", " << g.y;
  EXPECT_LE(g.y + g.h, screen.h) << "box " << g.w << " x " << g.h << " at " << g.x << ", " << g.y;
  EXPECT_GE(g.h, screen.min_height);
  EXPECT_EQ(session.error_output().find("no message box"), std::string::npos)
      << session.error_output();
  if (screen.answered) {
    e2e::run({"xdotool", "key", "--window", box, "Escape"}, {{"DISPLAY", session.display()}});
    EXPECT_TRUE(e2e::eventually([&] { return message_box_window(session.display()).empty(); }));
    EXPECT_TRUE(session.running());
  }
  ASSERT_TRUE(session.send_signal(SIGTERM));
  EXPECT_TRUE(session.wait_exit(30000)) << session.diagnostics();
  EXPECT_TRUE(e2e::eventually([&] { return message_box_window(session.display()).empty(); }))
      << "the box goes with the program";
}

INSTANTIATE_TEST_SUITE_P(
    Screens, NoSpeechBox,
    ::testing::Values(NoSpeechScreen{"Small", 320, 240, 0, false, 0, true},
                      NoSpeechScreen{"SmallWithoutFonts", 320, 240, 0, true, 0, false},
                      // At 192 dots per inch the text is twice the size of
                      // 96's, where the box is some 230 pixels high.
                      NoSpeechScreen{"UltraHighDefinition", 3840, 2160, 192, false, 400, false},
                      NoSpeechScreen{"UltraHighDefinitionWithoutFonts", 3840, 2160, 192, true, 400,
                                     true}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

}  // namespace
