/*
 * Starts child programs whose SDL settings point at a given X display, and ends them again. A
 * start merges those settings into a copy of this process's environment, so the parent's own stays
 * as it was; pointing this process itself at the display changes its environment in place. Ending
 * a program polls for its exit against the monotonic clock, which also reaps it.
 */
#include "bench_display.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>

extern char** environ;

namespace bench {

namespace {

pid_t spawn(const std::vector<std::string>& args, const std::string& cwd,
            const std::vector<std::string>& env_extra) {
  std::vector<std::string> env;
  // The given settings replace any of the same name.
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    bool replaced = false;
    for (const std::string& x : env_extra) {
      // Compares up to and including the '=', so "DISPLAY=:7" replaces "DISPLAY=:0" (8 characters
      // compared) but not "DISPLAY_X=1".
      replaced = replaced || entry.compare(0, x.find('=') + 1, x, 0, x.find('=') + 1) == 0;
    }
    if (!replaced) env.push_back(entry);
  }
  for (const std::string& e : env_extra) env.push_back(e);
  // These arrays only borrow the strings' buffers, so args and env must stay unchanged until the
  // spawn call returns.
  std::vector<char*> argv, envp;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  pid_t pid = -1;
  const int r = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return r == 0 ? pid : -1;
}

// A timeout of 0 returns false without looking at the child even once.
bool reaped_within(pid_t pid, int timeout_ms) {
  const double until = now_ms() + timeout_ms;
  while (now_ms() < until) {
    int status;
    const pid_t r = waitpid(pid, &status, WNOHANG);
    // waitpid gives 0 while the child still runs; an error, such as no such child, also counts as
    // gone.
    if (r == pid || r < 0) return true;
    struct timespec pause = {0, 5 * 1000 * 1000};
    nanosleep(&pause, nullptr);
  }
  return false;
}

}  // namespace

double now_ms() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

void use_display(const Display& display) {
  setenv("DISPLAY", display.display().c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
}

pid_t start_program(const std::vector<std::string>& argv, const std::string& cwd,
                    const Display& display) {
  return spawn(argv, cwd,
               {"DISPLAY=" + display.display(), "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy"});
}

void end_program(pid_t pid, int timeout_ms) {
  // A failed start's -1 may be passed in: kill would take -1 as every process it may signal, and 0
  // as its own process group.
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  if (reaped_within(pid, timeout_ms)) return;
  kill(pid, SIGKILL);
  // SIGKILL cannot be caught, so this wait is there to reap the child rather than leave a zombie.
  reaped_within(pid, 5000);
}

}  // namespace bench
