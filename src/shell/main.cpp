// The program runs in a real window.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/backend.h"
#include "platform/backend/sdl/sdl_backend.h"
#include "platform/backend_install.h"
#include "platform/platform.h"
#include "shell/info_switches.h"
#include "shell/launcher.h"
#include "shell/shell.h"

namespace {

// Started with standard input, output or error closed (as some launchers
// do), the next file opened would take its number: the display's connection
// would get the start-up lines written into it. Each closed one reads and
// writes nothing instead.
void open_closed_standard_descriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int null_fd = open("/dev/null", O_RDWR);
    if (null_fd >= 0 && null_fd != fd) {
      dup2(null_fd, fd);
      close(null_fd);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  open_closed_standard_descriptors();
  sdl_whole_pixels_only(take_whole_pixels_switch(&argc, argv));
  if (answer_info_switch(argc, argv, stdout)) return 0;
  // The machine starts afresh first: the run directory's preparation chooses
  // the speech command, which a start keeps, and may have a box to show.
  platform_install_backend(sdl_backend());
  prepare_run_directory();
  return kestrim_main(argc, argv);
}
