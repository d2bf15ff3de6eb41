// The peak memory of a running KESTRIM: the whole program, in a process of
// its own on the headless machine, talks, saves, opens help, sleeps and says
// goodbye; the same benchmark program started and ended at once is the bare
// process beside it. Both are measured as the largest resident set the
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
#include <filesystem>
#include <string>
#include <system_error>

#include "bench_registry.h"
#include "common/key_codes.h"
#include "platform/backend/headless/headless.h"
#include "shell/shell.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

// The build's data files: build/data beside build/bench.
fs::path build_data_dir() {
  std::error_code ec;
  return fs::read_symlink("/proc/self/exe", ec).parent_path().parent_path() / "data";
}

int run_session() {
  std::error_code ec;
  const fs::path data = build_data_dir();
  std::string dir = (fs::temp_directory_path(ec) / "kestrim-bench-XXXXXX").string();
  if (!mkdtemp(dir.data())) return 3;
  for (const char* name : {"chip.map", "help.hlp", "kestrim.ind", "kestrim.dat"}) {
    fs::copy_file(data / name, fs::path(dir) / name, ec);
    if (ec) {
      std::fprintf(stderr, "cannot copy %s from %s\n", name, data.c_str());
      fs::remove_all(dir, ec);
      return 3;
    }
  }
  fs::current_path(dir, ec);
  headless::install();
  headless::keys("1");  // ends the welcome
  for (int i = 0; i < 40; ++i) {
    headless::keys("WHERE IS VELUNDRA AND HOW FAR IS IT\r");
    headless::key(KEY_ESC);
  }
  headless::ext_key(scan::F1);
  headless::ext_key(scan::DOWN);
  headless::key('\r');  // follows a reference
  headless::keys("X");  // leaves help
  headless::ext_key(scan::F5);
  headless::wait_ms(2000);
  headless::keys("1");
  headless::ext_key(scan::F3);
  headless::ext_key(scan::F7);
  char name[] = "KESTRIM.EXE";
  char* argv[] = {name, nullptr};
  int result = 4;
  try {
    kestrim_main(1, argv);
  } catch (const headless::ProgramExit& exit) {
    result = exit.code == 1 ? 0 : 4;
  } catch (const headless::ScriptExhausted&) {
    std::fprintf(stderr, "the session waited for more keys\n");
  }
  fs::current_path("/", ec);
  fs::remove_all(dir, ec);
  return result;
}

// The child's own high-water mark of its resident set (VmHWM), sent to its
// parent on descriptor 3. The kernel's figure for a child process as a whole
// would count the parent's memory from before the child's exec.
constexpr int kFigureFd = 3;

void tell_peak() {
  FILE* status = std::fopen("/proc/self/status", "r");
  if (!status) return;
  char line[256];
  long kib = -1;
  while (std::fgets(line, sizeof line, status)) {
    if (std::sscanf(line, "VmHWM: %ld kB", &kib) == 1) break;
  }
  std::fclose(status);
  if (kib < 0) return;
  const std::string text = std::to_string(kib);
  if (write(kFigureFd, text.data(), text.size()) < 0) std::perror("peak memory");
}

int session_child() {
  const int result = run_session();
  tell_peak();
  return result;
}

int bare_child() {
  tell_peak();
  return 0;
}

// Peak resident set of `this program --child name`, in KiB; -1 on failure.
long peak_kib_of_child(const char* name) {
  std::error_code ec;
  std::string self = fs::read_symlink("/proc/self/exe", ec).string();
  if (ec) return -1;
  int figure[2];
  if (pipe2(figure, O_CLOEXEC) != 0) return -1;
  std::string child_flag = "--child", child_name = name;
  char* argv[] = {self.data(), child_flag.data(), child_name.data(), nullptr};
  // The program's own lines (the learned files it did not find) are not
  // figures.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, figure[1], kFigureFd);
  pid_t pid;
  const int spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(figure[1]);
  if (spawned != 0) {
    close(figure[0]);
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
    std::fprintf(stderr, "child run %s ended with status %d\n", name, status);
    return -1;
  }
  return std::atol(text.c_str());
}

bool report_peak_memory() {
  const long session = peak_kib_of_child("kestrim_session");
  const long bare = peak_kib_of_child("bare_process");
  if (session < 0 || bare < 0) return false;
  std::printf("peak_memory_kib kestrim_session %ld\n", session);
  std::printf("peak_memory_kib bare_process %ld\n", bare);
  return true;
}

}  // namespace

KESTRIM_CHILD(kestrim_session, session_child);
KESTRIM_CHILD(bare_process, bare_child);
KESTRIM_REPORT(peak_memory, report_peak_memory);
