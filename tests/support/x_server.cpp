/*
 * Starts Xvfb in a child process and learns its display from a pipe: the server writes the number
 * and a newline, and the constructor turns that into the display name. Without a number the child
 * is killed and the name stays empty. Stopping asks politely first, then kills, and reaps the
 * child so that no zombie stays.
 */
#include "support/x_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Polls, as waitpid has no timeout. An error, such as no such child, also counts as gone.
bool reaped_within(pid_t pid, int timeout_ms) {
  const auto until = Clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    int status;
    const pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid || r < 0) return true;
    if (Clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace

XServer::XServer(int width, int height, int dpi) : width_(width), height_(height) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return;
  // These strings must outlive the exec call, because argv only points into them.
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  const std::string fd = std::to_string(fds[1]);
  const std::string dots = std::to_string(dpi);
  std::vector<const char*> argv = {"Xvfb",         "-displayfd", fd.c_str(), "-screen", "0",
                                   screen.c_str(), "-nolisten",  "tcp",      "-noreset"};
  if (dpi > 0) argv.insert(argv.end(), {"-dpi", dots.c_str()});
  argv.push_back(nullptr);
  const int null_fd = open("/dev/null", O_RDWR | O_CLOEXEC);
  pid_ = fork();
  if (pid_ == 0) {
    // Its own process group, its output thrown away, the display number's
    // pipe kept across the exec.
    setpgid(0, 0);
    dup2(null_fd, 0);
    dup2(null_fd, 1);
    dup2(null_fd, 2);
    fcntl(fds[1], F_SETFD, 0);
    execvp(argv[0], const_cast<char* const*>(argv.data()));
    _exit(127);
  }
  if (null_fd >= 0) close(null_fd);
  // With the parent's write end left open, a server that dies would never show as end of file
  // below.
  close(fds[1]);
  std::string number;
  const auto until = Clock::now() + std::chrono::seconds(20);
  while (pid_ > 0 && Clock::now() < until) {
    pollfd p = {fds[0], POLLIN, 0};
    // Short waits let the loop look at the 20 s limit again.
    if (poll(&p, 1, 200) <= 0) continue;
    char c;
    // End of file: the server is gone without a display.
    if (read(fds[0], &c, 1) != 1 || c == '\n') break;
    // The digits 5 and 7 before the newline make the display ":57".
    number += c;
  }
  close(fds[0]);
  if (!number.empty()) {
    display_ = ":" + number;
  } else if (pid_ > 0) {
    kill(pid_, SIGKILL);
    reaped_within(pid_, 5000);
    pid_ = -1;
  }
}

XServer::~XServer() { stop(); }

void XServer::stop() {
  // A second call, such as the destructor's after an explicit stop, does nothing; signalling a
  // stale pid could hit an unrelated process.
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  if (!reaped_within(pid_, 3000)) {
    kill(pid_, SIGKILL);
    reaped_within(pid_, 5000);
  }
  pid_ = -1;
}
