// A whole run of KESTRIM on the headless machine, for the peak memory figure
// of the benchmarks: it talks, opens help and follows a reference, sleeps,
// saves and says goodbye, in a scratch copy of the run directory DATA_DIR.
// Its resident set's high-water mark (KiB) goes to descriptor 3 at the end.
//
//   kestrim_bench_session DATA_DIR    the run
//   kestrim_bench_session --bare      the same program ended at once
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "commands/commands.h"
#include "common/key_codes.h"
#include "platform/backend/headless/headless.h"
#include "shell/shell.h"

namespace fs = std::filesystem;

namespace {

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
  if (write(kFigureFd, text.data(), text.size()) < 0) std::perror("kestrim_bench_session");
}

int run_session(const fs::path& data) {
  std::error_code ec;
  std::string dir = (fs::temp_directory_path(ec) / "kestrim-bench-XXXXXX").string();
  if (!mkdtemp(dir.data())) return 3;
  for (const char* name : {"chip.map", "help.hlp", "kestrim.ind", "kestrim.dat"}) {
    fs::copy_file(data / name, fs::path(dir) / name, ec);
    if (ec) {
      std::fprintf(stderr, "kestrim_bench_session: cannot copy %s from %s\n", name, data.c_str());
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
  headless::keys("1");  // wakes KESTRIM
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
    std::fprintf(stderr, "kestrim_bench_session: the run waited for more keys\n");
  }
  fs::current_path("/", ec);
  fs::remove_all(dir, ec);
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: kestrim_bench_session DATA_DIR | --bare\n");
    return 2;
  }
  const int result = std::strcmp(argv[1], "--bare") == 0 ? 0 : run_session(argv[1]);
  tell_peak();
  return result;
}
