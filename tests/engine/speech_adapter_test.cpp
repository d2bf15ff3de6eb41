// The speech command KESTRIM ships (build/bin/read, what `make run` puts on
// PATH): it speaks with espeak-ng, else through the desktop's speech service
// with spd-say, and ends quietly where it cannot.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "support/test_env.h"

namespace {

// The speech command as the build leaves it beside the data directory.
std::string adapter() {
  return (std::filesystem::path(data_dir()).parent_path() / "bin" / "read").string();
}

struct AdapterRun {
  int status = -1;  // exit code, or -1 when it did not end in time
  std::string errors;
};

// Runs the adapter with one argument and these variables set, standard error
// kept in a file; killed when it takes longer than a minute.
AdapterRun run_adapter(const std::string& phrase, const std::vector<std::string>& env,
                       const std::string& error_file) {
  AdapterRun result;
  const pid_t child = fork();
  if (child == 0) {
    for (const auto& e : env) putenv(const_cast<char*>(e.c_str()));
    if (!std::freopen(error_file.c_str(), "w", stderr)) _exit(126);
    if (!std::freopen("/dev/null", "w", stdout)) _exit(126);
    execl(adapter().c_str(), "read", phrase.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > end) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      return result;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
  std::ifstream in(error_file);
  result.errors.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return result;
}

// The RMS amplitude sox finds in a sound file; -1 when it finds none.
double rms_amplitude(const std::string& wav) {
  const std::string command = "sox '" + wav + "' -n stat 2>&1";
  FILE* p = popen(command.c_str(), "r");
  if (!p) return -1;
  double rms = -1;
  char line[256];
  while (std::fgets(line, sizeof line, p)) {
    // The blank in the pattern takes the run of blanks sox lines up with.
    std::sscanf(line, "RMS amplitude: %lf", &rms);
  }
  pclose(p);
  return rms;
}

bool on_path(const char* program) {
  const std::string command = std::string("command -v ") + program + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

struct Adapter : ::testing::Test {
  TestDir dir;
  void SetUp() override {
    ASSERT_EQ(access(adapter().c_str(), X_OK), 0) << adapter() << " is built with the program";
  }
};

TEST_F(Adapter, SpeaksThePhraseWithEspeak) {
  ASSERT_TRUE(on_path("espeak-ng")) << "espeak-ng is one of the program's dependencies";
  ASSERT_TRUE(on_path("sox")) << "sox is one of the test dependencies";
  const std::string wav = dir.file("said.wav");
  // A phrase that would be options, quoting or redirection to a careless
  // command line is still just words to speak.
  const AdapterRun run = run_adapter("-x H.I. .T.H.E.R.E. it's \"a/b\" \\ | >out",
                                     {"KESTRIM_SPEECH_WAV=" + wav}, dir.file("errors"));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.errors, "");
  EXPECT_GT(rms_amplitude(wav), 0.0) << "the speech is not silent";
  EXPECT_FALSE(dir.exists("out"));
}

// Without espeak-ng (nothing on PATH) and without a sound card it does
// nothing, says nothing and ends at once, so KESTRIM goes on.
TEST_F(Adapter, EndsQuietlyWhereItCannotSpeak) {
  const std::string wav = dir.file("said.wav");
  const AdapterRun no_engine =
      run_adapter("Hello.", {"PATH=" + dir.path, "KESTRIM_SPEECH_WAV=" + wav}, dir.file("errors"));
  EXPECT_EQ(no_engine.status, 0);
  EXPECT_EQ(no_engine.errors, "");
  EXPECT_FALSE(dir.exists("said.wav"));

  // No audio device can be reached (nor the sound servers that would play
  // on the machine's own): the adapter ends well and keeps the audio
  // system's complaints to itself.
  const AdapterRun no_device =
      run_adapter("Hello.",
                  {"AUDIODEV=/nonexistent", "ALSA_CARD=99", "PULSE_SERVER=unix:/nonexistent",
                   "PIPEWIRE_REMOTE=/nonexistent", "JACK_NO_START_SERVER=1"},
                  dir.file("errors"));
  EXPECT_EQ(no_device.status, 0);
  EXPECT_EQ(no_device.errors, "");
}

// Which engine speaks, with stand-ins on PATH that record how they were
// called: espeak-ng where it is there, spd-say only where it is not, and
// neither takes anything of the text for an option.
TEST_F(Adapter, SpeaksWithEspeakElseWithTheDesktopsSpeechService) {
  const std::string phrase = "-x H.I. it's \"a\" | >out";
  const struct {
    const char* name;
    std::vector<std::string> engines;  // stand-ins put on PATH
    bool wav;                          // KESTRIM_SPEECH_WAV set
    std::string espeak, spd;           // what each was called with, "" for not at all
  } cases[] = {
      {"both", {"espeak-ng", "spd-say"}, false, "--stdin\n|" + phrase + "\n", ""},
      {"espeak-ng missing", {"spd-say"}, false, "", "--wait\n--\n" + phrase + "\n|"},
      // spd-say cannot write a file: nothing is played in its place.
      {"a file asked of spd-say", {"spd-say"}, true, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestDir run(false);
    const std::string bin = run.file("bin");
    std::filesystem::create_directory(bin);
    // The adapter cuts speech that does not end with timeout, found on PATH.
    std::error_code ec;
    std::filesystem::create_symlink("/usr/bin/timeout", bin + "/timeout", ec);
    // Each argument on a line of its own, then "|" and what came on standard input.
    for (const std::string& engine : c.engines) {
      const std::string path = bin + "/" + engine;
      std::ofstream(path) << "#!/bin/sh\n"
                          << "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '"
                          << run.file(engine) << "'\nprintf '|' >> '" << run.file(engine)
                          << "'\n/bin/cat >> '" << run.file(engine) << "'\n";
      std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    }
    std::vector<std::string> env = {"PATH=" + bin};
    if (c.wav) env.push_back("KESTRIM_SPEECH_WAV=" + run.file("said.wav"));
    const AdapterRun result = run_adapter(phrase, env, run.file("errors"));
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.errors, "");
    for (const auto& [engine, want] : {std::pair{"espeak-ng", c.espeak}, {"spd-say", c.spd}}) {
      const bool called = run.exists(engine);
      EXPECT_EQ(called, !want.empty()) << engine;
      if (called) {
        const std::vector<unsigned char> got = run.read(engine);
        EXPECT_EQ(std::string(got.begin(), got.end()), want) << engine;
      }
    }
    EXPECT_FALSE(run.exists("out"));
  }
}

}  // namespace
