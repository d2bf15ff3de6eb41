// The peak memory of a running KESTRIM: the whole program, in a process of
// its own on the headless machine (session/memory_session.cpp), talks, saves,
// opens help, sleeps and says goodbye; the same program started and ended at
// once is the bare process beside it. It is a program apart so that linking
// the whole of KESTRIM into the benchmarks does not change how their loops
// are optimised. Both are measured as the largest resident set the
// process reached, in KiB:
//
//   peak_memory_kib kestrim_session VALUE
//   peak_memory_kib bare_process VALUE
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench_registry.h"
#include "commands/commands.h"

extern char** environ;

namespace {

// Peak resident set of the session program started with arg, in KiB; -1 on
// failure. The program tells its own high-water mark on descriptor 3: the
// kernel's figure for a child as a whole would count this process's memory
// from before the child's exec.
long peak_kib_of(const char* arg) {
  int figure[2];
  if (pipe2(figure, O_CLOEXEC) != 0) return -1;
  std::string program = KESTRIM_BENCH_SESSION, argument = arg;
  char* argv[] = {program.data(), argument.data(), nullptr};
  // The program's own lines (the learned files it did not find) are not
  // figures.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, figure[1], 3);
  pid_t pid;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(figure[1]);
  if (spawned != 0) {
    close(figure[0]);
    std::fprintf(stderr, "cannot start %s\n", program.c_str());
    return -1;
  }
  std::string text;
  char buffer[64];
  ssize_t n;
  while ((n = read(figure[0], buffer, sizeof buffer)) > 0) text.append(buffer, n);
  close(figure[0]);
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || text.empty()) {
    std::fprintf(stderr, "%s %s ended with status %d\n", program.c_str(), arg, status);
    return -1;
  }
  return std::atol(text.c_str());
}

bool report_peak_memory() {
  const long session = peak_kib_of(KESTRIM_BENCH_DATA_DIR);
  const long bare = peak_kib_of("--bare");
  if (session < 0 || bare < 0) return false;
  std::printf("peak_memory_kib kestrim_session %ld\n", session);
  std::printf("peak_memory_kib bare_process %ld\n", bare);
  return true;
}

}  // namespace

KESTRIM_REPORT(peak_memory, report_peak_memory);
