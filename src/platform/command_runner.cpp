#include "platform/command_runner.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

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

}  // namespace

int run_command(const char* program, const char* argument) {
  if (!program || !*program) return -1;
  if (!argument) argument = "";
  int status = 0;
  if (platform_backend().intercept_command(program, argument, &status)) {
    return status;
  }

  const std::string path = find_program(program);
  if (path.empty()) return -1;

  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return -1;
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);

  // The argument goes to the program as it is, as its one argument.
  char* argv[] = {const_cast<char*>(program), const_cast<char*>(argument), nullptr};
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;

  int wait_status = 0;
  while (waitpid(pid, &wait_status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
  // Ended by a signal: reported the way shells report it.
  if (WIFSIGNALED(wait_status)) return 128 + WTERMSIG(wait_status);
  return -1;
}
