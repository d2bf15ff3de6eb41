// The real window and kestrim-text are one conversation: the same session
// typed into the window and piped into kestrim-text, in two fresh
// directories, leaves the same bytes in every learned file and gives the same
// replies; and a window and a text KESTRIM never share a directory.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "e2e_harness.h"

namespace {

using e2e::eventually;

const std::vector<std::string> kBefore = {
    "HELLO KESTRIM", "how are you", "WHAT IS VELUNDRA", "A", "A", "HI", "HI", "tell me, please"};
const std::vector<std::string> kAfter = {"HI", "what about the dog", "I see", "HI"};
const std::string kWord = "dog";
const std::string kTranslation = "a dog, 4 legs; 2 ears (at least)!";
const char* const kLearnedFiles[] = {"KESTRIM.m0", "KESTRIM.ch", "kestrim.ind", "kestrim.dat"};

// The lines of a text, each without its line end.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : text) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  return lines;
}

// A speech command that writes down what it is given, one line a call: the
// window's replies, as it shows them, are what it spells.
struct SpeechLog {
  explicit SpeechLog(const e2e::TempDir& dir) : script(dir.file("say.sh")), log(dir.file("said")) {
    e2e::write_file(script, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"$KESTRIM_TEST_SAID\"\n");
    chmod(script.c_str(), 0755);
  }
  e2e::Env env() const { return {{"KESTRIM_SPEECH_COMMAND", script}, {"KESTRIM_TEST_SAID", log}}; }
  std::vector<std::string> said() const { return lines_of(e2e::read_file(log)); }
  std::string script, log;
};

// A reply as the speech command is given it: each character but the full
// stop, each followed by one.
std::string spelled(const std::string& reply) {
  std::string out;
  for (size_t i = 0; i + 1 < reply.size(); ++i) out += std::string(1, reply[i]) + ".";
  return out;
}

TEST(TextFront, TheSameSessionInTheWindowAndInAPipeLeavesTheSameFilesAndReplies) {
  const std::string missing = e2e::missing_tools();
  if (!missing.empty()) GTEST_SKIP() << missing;

  // The window, typed into as a user does.
  e2e::RunDir window_dir;
  const SpeechLog window_speech(window_dir);
  e2e::Session session;
  ASSERT_TRUE(session.server_ok());
  ASSERT_TRUE(session.start(e2e::kestrim_path(), {"-S"}, window_dir.path, window_speech.env()))
      << session.diagnostics();
  ASSERT_TRUE(session.find_window()) << session.diagnostics();
  ASSERT_TRUE(session.type("1"));
  auto ask = [&](const std::string& q) {
    ASSERT_TRUE(session.key("Escape"));
    ASSERT_TRUE(session.type(q));
    ASSERT_TRUE(session.key("Return"));
  };
  for (const std::string& q : kBefore) ask(q);
  ASSERT_TRUE(session.key("F3"));
  ASSERT_TRUE(session.key("F6"));
  ASSERT_TRUE(session.type(kWord));
  ASSERT_TRUE(session.key("Return"));
  ASSERT_TRUE(session.type(kTranslation));
  ASSERT_TRUE(session.key("Return"));
  for (const std::string& q : kAfter) ask(q);
  ask("bye");
  int code = -1;
  ASSERT_TRUE(session.wait_exit(60000, &code)) << session.diagnostics();
  EXPECT_EQ(code, 1);

  // kestrim-text, the same session as lines.
  e2e::RunDir text_dir;
  const SpeechLog text_speech(text_dir);
  std::string input;
  for (const std::string& q : kBefore) input += q + "\n";
  input += ":save\n:store " + kWord + " " + kTranslation + "\n";
  for (const std::string& q : kAfter) input += q + "\n";
  input += "bye\n";
  e2e::write_file(text_dir.file("session.txt"), input);
  const e2e::RunResult text = e2e::run({"sh", "-c", "cd \"$1\" && exec \"$2\" -S < session.txt",
                                        "sh", text_dir.path, e2e::kestrim_text_path()},
                                       text_speech.env(), 60000);
  ASSERT_EQ(text.exit_code, 0) << text.out;

  for (const char* file : kLearnedFiles) {
    const std::string from_window = e2e::read_file(window_dir.file(file));
    EXPECT_FALSE(from_window.empty()) << file;
    EXPECT_EQ(e2e::read_file(text_dir.file(file)), from_window) << file;
  }
  EXPECT_EQ(e2e::read_file(text_dir.file("kestrim.ind")), "DoG   ");

  // One line for each question; those the window spoke are the ones it
  // showed that are more than the full stop, spelled.
  const std::vector<std::string> replies = lines_of(text.out);
  ASSERT_EQ(replies.size(), kBefore.size() + kAfter.size()) << text.out;
  std::vector<std::string> shown_spelled;
  for (const std::string& r : replies) {
    ASSERT_FALSE(r.empty());
    EXPECT_EQ(r.back(), '.');
    if (r != ".") shown_spelled.push_back(spelled(r));
  }
  ASSERT_FALSE(shown_spelled.empty()) << "the session must have replies to compare";
  std::vector<std::string> window_said = window_speech.said();
  const auto first = std::find(window_said.begin(), window_said.end(), "input  your  questions");
  const auto last = std::find(window_said.begin(), window_said.end(),
                              "Good! bye  my friend.        Saving system data.");
  ASSERT_TRUE(first != window_said.end() && last != window_said.end());
  EXPECT_EQ(std::vector<std::string>(first + 1, last), shown_spelled);
  EXPECT_EQ(text_speech.said(), shown_spelled);
}

struct TextBesideWindow : e2e::ProgramTest {};

TEST_F(TextBesideWindow, ATextKestrimBesideARunningWindowEndsWithSix) {
  start();
  ASSERT_TRUE(session.type("HELLO"));
  ASSERT_TRUE(session.key("Return"));
  const e2e::RunResult text = e2e::run(
      {"sh", "-c", "cd \"$1\" && echo HI | \"$2\" 2>&1", "sh", dir.path, e2e::kestrim_text_path()});
  EXPECT_EQ(text.exit_code, 6);
  EXPECT_NE(text.out.find("KESTRIM is already running in " + dir.path), std::string::npos)
      << text.out;
  EXPECT_FALSE(e2e::file_exists(dir.file("KESTRIM.m0")));
  EXPECT_TRUE(session.running());
  end();
  EXPECT_TRUE(e2e::file_exists(dir.file("KESTRIM.m0")));
}

TEST_F(TextBesideWindow, AWindowBesideARunningTextKestrimEndsWithSix) {
  // kestrim-text holds the directory while its input stays open.
  int input[2], errors[2];
  ASSERT_EQ(pipe(input), 0);
  ASSERT_EQ(pipe(errors), 0);
  const pid_t text = fork();
  if (text == 0) {
    dup2(input[0], 0);
    dup2(errors[1], 2);
    close(input[1]);
    close(errors[0]);
    if (chdir(dir.path.c_str()) != 0) _exit(126);
    const std::string program = e2e::kestrim_text_path();
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(input[0]);
  close(errors[1]);
  ASSERT_GT(text, 0);
  // It takes the lock before it reads its files, and says of the fresh
  // directory's that they are not there.
  std::string said_by_text;
  ASSERT_TRUE(eventually([&] {
    pollfd p = {errors[0], POLLIN, 0};
    char buf[512];
    if (poll(&p, 1, 0) > 0) {
      const ssize_t n = read(errors[0], buf, sizeof buf);
      if (n > 0) said_by_text.append(buf, static_cast<size_t>(n));
    }
    return said_by_text.find("FILE KESTRIM.ch not found") != std::string::npos;
  })) << said_by_text;

  ASSERT_TRUE(session.start(e2e::kestrim_path(), {}, dir.path)) << session.diagnostics();
  const std::string said = "KESTRIM is already running in " + dir.path;
  EXPECT_TRUE(session.wait_output(said)) << session.diagnostics();
  int code = -1;
  EXPECT_TRUE(eventually([&] {
    if (!session.running()) return true;
    const std::string box = e2e::message_box_window(session.display());
    if (!box.empty())
      e2e::run({"xdotool", "key", "--window", box, "Return"}, {{"DISPLAY", session.display()}});
    return session.wait_exit(500, &code);
  })) << session.diagnostics();
  EXPECT_TRUE(session.wait_exit(1000, &code));
  EXPECT_EQ(code, 6);

  ASSERT_EQ(write(input[1], "A\n", 2), 2);
  close(input[1]);
  int status = 0;
  ASSERT_EQ(waitpid(text, &status, 0), text);
  close(errors[0]);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(e2e::file_exists(dir.file("KESTRIM.m0")));
}

}  // namespace
