// The program runs in a real window.
#include "platform/backend.h"
#include "platform/backend/sdl/sdl_backend.h"
#include "platform/backend_install.h"
#include "platform/platform.h"
#include "shell/info_switches.h"
#include "shell/launcher.h"
#include "shell/shell.h"

int main(int argc, char** argv) {
  sdl_whole_pixels_only(take_whole_pixels_switch(&argc, argv));
  if (answer_info_switch(argc, argv, stdout)) return 0;
  prepare_run_directory();
  platform_install_backend(sdl_backend());
  return kestrim_main(argc, argv);
}
