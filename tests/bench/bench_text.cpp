// kestrim-text's headline figure: questions answered through the pipe by
// the real program, in a process of its own, against the bare reply loop
// (bare_reply.h) answering as many questions of the same length; both on the
// wall clock. The program's rate is timed from its first reply to its last,
// while the pipe flows: its start, its load and its save at the end (written
// through to the disk, whose time is the disk's) happen once for a text of
// any length, and are not counted.
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bare_reply.h"
#include "bench_registry.h"

namespace {

namespace fs = std::filesystem;

constexpr int kQuestions = 10000;
// The longest question the prompt takes.
const std::string kQuestion = "WHERE Is VELUNDRA AND HOW FAR Is iT NOW";  // 39 characters

const std::string& run_dir() {
  static const std::string dir = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kestrim-bench-text-XXXXXX";
    if (!mkdtemp(pattern.data())) return std::string();
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(KESTRIM_BENCH_DATA_DIR, ec))
      if (entry.is_regular_file())
        fs::copy_file(entry.path(), fs::path(pattern) / entry.path().filename(), ec);
    return pattern;
  }();
  return dir;
}

// One whole run of kestrim-text with the questions written into its input
// while its replies are read, timed from the first reply to the last; the
// number of reply lines, -1 when it failed.
int talk_through_pipe(const std::string& input, benchmark::State& state) {
  int in[2], out[2];
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return -1;
  // Pipes that hold the whole batch each way: the program never waits for
  // this process to be given the processor again, which on a busy machine
  // would be timed as the program's.
  fcntl(in[1], F_SETPIPE_SZ, 1 << 20);
  fcntl(out[0], F_SETPIPE_SZ, 1 << 20);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    const int null_fd = open("/dev/null", O_WRONLY);
    dup2(null_fd, 2);
    if (chdir(run_dir().c_str()) != 0) _exit(126);
    execl(KESTRIM_BENCH_TEXT_PROGRAM, "kestrim-text", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  fcntl(in[1], F_SETFL, O_NONBLOCK);
  size_t written = 0;
  int lines = 0;
  char buf[65536];
  bool open_out = true;
  while (open_out) {
    pollfd fds[2] = {{out[0], POLLIN, 0}, {in[1], POLLOUT, 0}};
    const nfds_t n = in[1] >= 0 ? 2 : 1;
    if (poll(fds, n, -1) < 0) continue;
    if (n == 2 && (fds[1].revents & (POLLOUT | POLLERR))) {
      const ssize_t w = write(in[1], input.data() + written, input.size() - written);
      if (w > 0) written += static_cast<size_t>(w);
      if (w < 0 && errno != EAGAIN) written = input.size();
      if (written == input.size()) {
        close(in[1]);
        in[1] = -1;
      }
    }
    if (fds[0].revents & (POLLIN | POLLHUP)) {
      const ssize_t r = read(out[0], buf, sizeof buf);
      if (r <= 0) open_out = false;
      for (ssize_t i = 0; i < r; ++i) {
        if (buf[i] != '\n') continue;
        if (++lines == 1) state.ResumeTiming();
        if (lines == kQuestions) state.PauseTiming();
      }
    }
  }
  if (in[1] >= 0) close(in[1]);
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? lines : -1;
}

void text_pipe(benchmark::State& state) {
  if (run_dir().empty()) {
    state.SkipWithError("no directory to run in");
    return;
  }
  std::string input;
  for (int i = 0; i < kQuestions; ++i) input += kQuestion + "\n";
  for (auto _ : state) {
    state.PauseTiming();
    const int answered = talk_through_pipe(input, state);
    state.ResumeTiming();
    if (answered != kQuestions) {
      state.SkipWithError("kestrim-text did not answer every question");
      return;
    }
  }
  // The questions after the first reply's.
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * (kQuestions - 1));
}

void bare_replies(benchmark::State& state) {
  static bench::BareReply bare;
  bare = bench::BareReply();
  const std::string padded = kQuestion + std::string(kQuestion.size(), ' ');
  char reply[80];
  for (auto _ : state) {
    for (int i = 1; i < kQuestions; ++i) {
      bare.reply(padded, reply);
      benchmark::DoNotOptimize(reply);
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * (kQuestions - 1));
}

KESTRIM_WALL_HEADLINE(text_batch, text_pipe, bare_replies);

}  // namespace
