/*
 * Starts a program in a child process, on pipes or a pseudo-terminal, and gathers what it writes
 * until it ends. Reading happens only in pump(), which the writing and waiting loops call again
 * and again, so neither side stays stuck on a full pipe. Output piles up in out_ and err_ and is
 * not cleared between waits. Input must be closed before waiting for a program that reads to its
 * end, the order run() keeps.
 */
#include "text/text_harness.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace text {

namespace {

using Clock = std::chrono::steady_clock;

// Stops at 0 because poll() takes a negative timeout as no limit at all.
int ms_left(Clock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

void set_env(const Env& env) {
  for (const auto& [name, value] : env) {
    if (value) {
      setenv(name.c_str(), value->c_str(), 1);
    } else {
      unsetenv(name.c_str());
    }
  }
}

// Runs in the child and leaves only by exec or _exit(), so the exit handlers and buffered output
// copied from the test process are not run twice. The status is 126 when the directory can't be
// entered and 127 when the program can't be started.
[[noreturn]] void exec_child(const std::string& dir, const Options& options) {
  if (chdir(dir.c_str()) != 0) _exit(126);
  set_env(options.env);
  // The test's own ignored or blocked signals are not the program's.
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  for (int sig : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGXFSZ}) signal(sig, SIG_DFL);
  // Comes after the signal reset, so signal settings made here reach the program.
  if (options.before_exec) options.before_exec();
  std::vector<std::string> argv = options.command;
  if (argv.empty()) {
    argv.push_back(program());
    argv.insert(argv.end(), options.args.begin(), options.args.end());
  }
  // Taken once argv is complete, since a later push_back could move the strings and leave these
  // pointers dangling.
  std::vector<char*> raw;
  for (std::string& a : argv) raw.push_back(a.data());
  raw.push_back(nullptr);
  execvp(raw[0], raw.data());
  _exit(127);
}

}  // namespace

std::string program() { return KESTRIM_TEXT_PROGRAM; }

Process::Process(const std::string& dir, const Options& options) : tty_(options.tty) {
  if (tty_) {
    int master = -1;
    pid_ = forkpty(&master, nullptr, nullptr, nullptr);
    if (pid_ == 0) exec_child(dir, options);
    if (pid_ < 0) return;
    fcntl(master, F_SETFD, FD_CLOEXEC);
    fcntl(master, F_SETFL, O_NONBLOCK);
    in_ = master;
    out_fd_ = master;
    return;
  }
  int in[2], out[2], err[2];
  // Close-on-exec keeps these ends out of children started later; one holding a copy of in[1]
  // would keep this program from seeing the end of its input. The dup2() copies below do not carry
  // the flag, so 0, 1 and 2 survive the exec.
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    exec_child(dir, options);
  }
  close(in[0]);
  close(out[1]);
  close(err[1]);
  in_ = in[1];
  fcntl(in_, F_SETFL, O_NONBLOCK);
  out_fd_ = out[0];
  err_fd_ = err[0];
  // A program that stops reading must not stop the test's writes for good.
  ::signal(SIGPIPE, SIG_IGN);
}

Process::~Process() {
  if (pid_ > 0 && !exited_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (in_ >= 0) close(in_);
  // At a terminal both names hold the one master descriptor, which must be closed only once.
  if (out_fd_ >= 0 && out_fd_ != in_) close(out_fd_);
  if (err_fd_ >= 0) close(err_fd_);
}

bool Process::write(const std::string& bytes) {
  size_t done = 0;
  const auto deadline = Clock::now() + std::chrono::seconds(60);
  while (done < bytes.size()) {
    pollfd p = {in_, POLLOUT, 0};
    // Writable may mean room for only part of the bytes, so the descriptor is non-blocking and
    // done keeps the place.
    if (poll(&p, 1, 50) > 0) {
      const ssize_t n = ::write(in_, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
      if (n > 0) done += static_cast<size_t>(n);
    }
    // What the program writes meanwhile is taken, so it never waits on us.
    pump(0);
    if (Clock::now() > deadline) return false;
  }
  return true;
}

void Process::close_input() {
  if (tty_) {
    // Ctrl-D at the start of a line: the end of the input.
    write("\x04");
    return;
  }
  if (in_ >= 0) close(in_);
  in_ = -1;
}

void Process::close_output() {
  if (out_fd_ >= 0 && out_fd_ != in_) close(out_fd_);
  out_fd_ = -1;
}

bool Process::signal(int sig) { return pid_ > 0 && kill(pid_, sig) == 0; }

void Process::pump(int ms) {
  pollfd fds[2];
  int n = 0;
  std::string* into[2];
  if (out_fd_ >= 0) {
    fds[n] = {out_fd_, POLLIN, 0};
    // The slot in into matches the one in fds, so standard error takes slot 0 once the output is
    // closed.
    into[n++] = &out_;
  }
  if (err_fd_ >= 0) {
    fds[n] = {err_fd_, POLLIN, 0};
    into[n++] = &err_;
  }
  if (n == 0) {
    if (ms > 0) usleep(static_cast<useconds_t>(ms) * 1000);
    return;
  }
  if (poll(fds, static_cast<nfds_t>(n), ms) <= 0) return;
  for (int i = 0; i < n; ++i) {
    if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
    char buf[65536];
    const ssize_t got = read(fds[i].fd, buf, sizeof buf);
    if (got > 0) into[i]->append(buf, static_cast<size_t>(got));
  }
}

bool Process::wait_output(const std::function<bool(const std::string&)>& test, int timeout_ms) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    // Tested before the deadline, so output already gathered counts even with a timeout of 0.
    if (test(out_)) return true;
    if (Clock::now() > deadline) return false;
    pump(std::min(50, ms_left(deadline)));
  }
}

bool Process::wait_output_holds(const std::string& text, int timeout_ms) {
  return wait_output([&](const std::string& out) { return out.find(text) != std::string::npos; },
                     timeout_ms);
}

bool Process::wait_error_holds(const std::string& text, int timeout_ms) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    if (err_.find(text) != std::string::npos) return true;
    if (Clock::now() > deadline) return false;
    pump(std::min(50, ms_left(deadline)));
  }
}

int Process::wait_exit(int timeout_ms) {
  // A reaped child can't be waited for again, so later calls get the kept status.
  if (exited_) return status_;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    int wait_status = 0;
    const pid_t r = waitpid(pid_, &wait_status, WNOHANG);
    if (r == pid_) {
      exited_ = true;
      // What it wrote last is still in the pipes.
      for (int i = 0; i < 100; ++i) {
        const size_t before = out_.size() + err_.size();
        pump(10);
        if (out_.size() + err_.size() == before) break;
      }
      // Death by SIGTERM (15) gives 143.
      status_ = WIFEXITED(wait_status)     ? WEXITSTATUS(wait_status)
                : WIFSIGNALED(wait_status) ? 128 + WTERMSIG(wait_status)
                                           : -1;
      return status_;
    }
    if (r < 0 || Clock::now() > deadline) return -1;
    pump(std::min(20, ms_left(deadline)));
  }
}

Result run(const std::string& dir, const std::string& input, const Options& options) {
  Process p(dir, options);
  Result result;
  if (!p.started()) return result;
  p.write(input);
  p.close_input();
  result.exit_code = p.wait_exit(300000);
  result.out = p.out();
  result.err = p.err();
  return result;
}

// "A\r\n\nB" gives "A", "" and "B"; a final line end adds no empty line.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> found;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    found.push_back(line);
    start = end + 1;
  }
  return found;
}

// A file that can't be opened reads as empty, the same as an empty one.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace text
