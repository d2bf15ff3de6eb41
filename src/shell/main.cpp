// The program runs in a real window.
#include "platform/backend.h"
#include "platform/backend/sdl/sdl_backend.h"
#include "platform/backend_install.h"
#include "platform/platform.h"
#include "shell/info_switches.h"
#include "shell/launcher.h"
#include "shell/shell.h"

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
