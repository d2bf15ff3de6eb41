#include "platform/backend_install.h"

#include "common/starting_state.h"
#include "platform/bgi.h"
#include "platform/command_runner.h"
#include "platform/console.h"
#include "platform/dos_files.h"
#include "platform/framebuffer.h"
#include "platform/graphics_state.h"
#include "platform/mouse_driver.h"
#include "platform/random.h"

void platform_install_backend(const Backend* backend) {
  // The display of an earlier run is closed by the backend that opened it.
  if (graphics_open()) closegraph();
  platform_use_backend(backend);
  graphics_state_reset();
  framebuffer_reset();
  console_reset();
  mouse_driver_power_on();
  dos_srand(1);
  dos_files_reset();
  // A start chooses its commands afresh, once its backend is installed.
  forget_command_choices();
  reset_stop_grace();
  platform_clear_quit();
  restore_starting_state();
}
