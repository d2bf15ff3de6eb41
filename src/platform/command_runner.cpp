#include "platform/command_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "common/starting_state.h"
#include "platform/backend.h"
#include "platform/platform.h"

extern char** environ;

namespace {

bool is_executable_file(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// The program's path: as given when it names a directory, else the first
// executable of that name on PATH. Empty when there is none.
std::string find_program(const char* program) {
  if (std::strchr(program, '/')) {
    return is_executable_file(program) ? std::string(program) : std::string();
  }
  const char* dirs = std::getenv("PATH");
  if (!dirs) return std::string();
  for (const char* start = dirs;; ++start) {
    const char* end = std::strchr(start, ':');
    const size_t length = end ? static_cast<size_t>(end - start) : std::strlen(start);
    // An empty entry stands for the current directory.
    std::string candidate = length ? std::string(start, length) : std::string(".");
    candidate.push_back('/');
    candidate.append(program);
    if (is_executable_file(candidate)) return candidate;
    if (!end) break;
    start = end;
  }
  return std::string();
}

struct Choice {
  std::string chosen;
  std::vector<std::string> needs_one_of;
  std::string how_to_get;
};
std::map<std::string, Choice> choices;

// The name to look for when `program` is asked for.
std::string chosen_name(const char* program) {
  const auto it = choices.find(program);
  return it == choices.end() ? std::string(program) : it->second.chosen;
}

}  // namespace

void choose_command(const char* program, const std::string& chosen,
                    const std::vector<std::string>& needs_one_of, const std::string& how_to_get) {
  choices[program] = {chosen, needs_one_of, how_to_get};
}

void forget_command_choices() { choices.clear(); }

CommandCheck check_command(const char* program) {
  CommandCheck check;
  check.name = chosen_name(program);
  // What the backend carries out itself needs nothing of this machine.
  if (platform_backend().serves_command(program)) {
    check.path = check.name;
    return check;
  }
  check.path = find_program(check.name.c_str());
  const auto it = choices.find(program);
  if (it == choices.end()) return check;
  check.how_to_get = it->second.how_to_get;
  if (check.path.empty()) return check;
  const std::vector<std::string>& needs = it->second.needs_one_of;
  bool found = needs.empty();
  for (const std::string& need : needs) found = found || !find_program(need.c_str()).empty();
  if (!found) check.missing = needs;
  return check;
}

namespace {

// How long the commands asked to end (the program is quitting) get before
// they are killed: one time for the whole way out, however many are stopped
// on it, so a command deaf to the request costs the ending one grace time,
// not one for every phrase.
constexpr int STOP_GRACE_MS = 1000;
// When that time runs out; 0 until the first command is stopped.
uint64_t stop_deadline_ms = 0;
// How often the window is looked after while a command runs: often enough
// that a picture laid bare is redrawn at once and the desktop never finds the
// window unresponsive, seldom enough to cost nothing.
constexpr int WAIT_STEP_MS = 20;

int decode_status(int wait_status) {
  if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
  // Ended by a signal: reported the way shells report it.
  if (WIFSIGNALED(wait_status)) return 128 + WTERMSIG(wait_status);
  return -1;
}

bool group_alive(pid_t group) { return kill(-group, 0) == 0 || errno == EPERM; }

class RunningCommand;
// The command the program waits for now, if any.
RunningCommand* running_now = nullptr;

// A running command, started in a process group of its own so that whatever
// it starts (a speech engine behind a script) ends with it.
class RunningCommand {
 public:
  explicit RunningCommand(pid_t pid) : pid_(pid) {
    // A descriptor that wakes the wait the moment the command ends; where the
    // system has none, the wait looks again every step.
#ifdef SYS_pidfd_open
    pidfd_ = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
#endif
  }
  ~RunningCommand() {
    if (running_now == this) running_now = nullptr;
    // Left early (the program is being torn down): nothing may outlive it.
    if (!reaped_) {
      kill(-pid_, SIGKILL);
      int ignored;
      while (waitpid(pid_, &ignored, 0) < 0 && errno == EINTR) {
      }
    }
    if (pidfd_ >= 0) close(pidfd_);
  }
  RunningCommand(const RunningCommand&) = delete;
  RunningCommand& operator=(const RunningCommand&) = delete;

  // True once the command has ended; its status is then in *status.
  bool ended(int* status) {
    if (reaped_) {
      *status = status_;
      return true;
    }
    int wait_status = 0;
    const pid_t r = waitpid(pid_, &wait_status, WNOHANG);
    if (r == 0 || (r < 0 && errno == EINTR)) return false;
    reaped_ = true;
    status_ = r == pid_ ? decode_status(wait_status) : -1;
    *status = status_;
    return true;
  }

  // Sleeps until the command ends or ms have passed.
  void wait(int ms) {
    if (pidfd_ >= 0 && !reaped_) {
      pollfd p = {pidfd_, POLLIN, 0};
      poll(&p, 1, ms);
    } else {
      usleep(static_cast<useconds_t>(ms) * 1000);
    }
  }

  // Asks the command and everything it started to end, and kills what is
  // still there after the grace time.
  void stop() {
    if (stop_deadline_ms == 0) stop_deadline_ms = plain_ms() + STOP_GRACE_MS;
    const uint64_t until = stop_deadline_ms;
    int status;
    if (plain_ms() < until) kill(-pid_, SIGTERM);
    while (plain_ms() < until) {
      if (ended(&status) && !group_alive(pid_)) return;
      wait(reaped_ ? 10 : WAIT_STEP_MS);
    }
    kill(-pid_, SIGKILL);
    while (!ended(&status)) wait(WAIT_STEP_MS);
  }

 private:
  static uint64_t plain_ms() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<uint64_t>(t.tv_sec) * 1000 + static_cast<uint64_t>(t.tv_nsec) / 1000000;
  }

  pid_t pid_;
  int pidfd_ = -1;
  bool reaped_ = false;
  int status_ = -1;
};

pid_t start_command(const std::string& path, const char* program, const char* argument) {
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return -1;
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  // What the command has to say about itself would land on the user's
  // terminal among the program's own lines.
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attributes;
  if (posix_spawnattr_init(&attributes) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return -1;
  }
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);

  // The argument goes to the program as it is, as its one argument.
  char* argv[] = {const_cast<char*>(program), const_cast<char*>(argument), nullptr};
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, path.c_str(), &actions, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return spawned == 0 ? pid : -1;
}

}  // namespace

int run_command(const char* program, const char* argument) {
  if (!program || !*program) return -1;
  if (!argument) argument = "";
  int status = 0;
  if (platform_backend().intercept_command(program, argument, &status)) {
    return status;
  }

  const std::string name = chosen_name(program);
  const std::string path = find_program(name.c_str());
  if (path.empty()) return -1;
  const pid_t pid = start_command(path, name.c_str(), argument);
  if (pid < 0) return -1;

  // The program waits for the command, but its window goes on answering:
  // events are taken in (keys typed meanwhile wait in the queue in order),
  // the picture is shown again where it was laid bare, and a request to quit
  // ends the command instead of waiting for it.
  RunningCommand command(pid);
  running_now = &command;
  while (!command.ended(&status)) {
    if (platform_quit_requested()) {
      command.stop();
      break;
    }
    platform_pump();
    command.wait(WAIT_STEP_MS);
  }
  command.ended(&status);
  running_now = nullptr;
  return status;
}

void reset_stop_grace() { stop_deadline_ms = 0; }

namespace {
// A start chooses its commands afresh, and has the whole grace time again.
void reset_command_runner_state() {
  forget_command_choices();
  reset_stop_grace();
}
const StartingState command_runner_start(reset_command_runner_state);
}  // namespace

void stop_running_command() {
  if (running_now) running_now->stop();
}
