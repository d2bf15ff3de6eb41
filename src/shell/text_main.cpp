// KESTRIM at a terminal or in a pipe: kestrim-text [-S]. No window is ever
// opened; the machine is the plain one, with no display.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/backend.h"
#include "platform/backend_install.h"
#include "shell/launcher.h"
#include "shell/text_front.h"

#ifndef KESTRIM_VERSION
#define KESTRIM_VERSION "1.0"
#endif

namespace {

void usage(std::FILE* out) {
  std::fprintf(out,
               "Usage: kestrim-text [-S]\n"
               "Talk with KESTRIM, a visitor from Velundra, in a terminal or through a pipe:\n"
               "one question a line, one reply a line. The same files as the window's.\n"
               "  -S         speak the replies through the speech command\n"
               "  --help     show this text and end\n"
               "  --version  show the version and end\n"
               "At a terminal, :help lists the commands; BYE, :exit or Ctrl-D save and end.\n");
}

}  // namespace

int main(int argc, char** argv) {
  open_closed_standard_descriptors();
  bool speech = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) {
      usage(stdout);
      return TEXT_EXIT_NORMAL;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("KESTRIM %s\n", KESTRIM_VERSION);
      return TEXT_EXIT_NORMAL;
    }
    if (std::strcmp(argv[i], "-S") == 0 || std::strcmp(argv[i], "-s") == 0) {
      speech = true;
      continue;
    }
    std::fprintf(stderr, "kestrim-text: %s is not an option of kestrim-text\n", argv[i]);
    usage(stderr);
    return TEXT_EXIT_USAGE;
  }
  // The replies keep the output; everything the program has to say besides
  // (a file not found, a save that failed) is written to standard output as
  // in the window, and so goes to standard error here.
  const int reply_fd = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
  if (reply_fd < 0 || dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
    std::perror("kestrim-text");
    return TEXT_EXIT_USAGE;
  }
  static const Backend plain_machine{};
  platform_install_backend(&plain_machine);
  prepare_run_directory();
  return run_text_front(speech, STDIN_FILENO, reply_fd);
}
