#include "platform/backend_install.h"

#include "common/starting_state.h"
#include "platform/bgi.h"

void platform_install_backend(const Backend* backend) {
  // The display of an earlier run is closed by the backend that opened it.
  if (graphics_open()) closegraph();
  platform_use_backend(backend);
  // The platform's devices, its commands and its request to end, and every
  // piece above it, each put back by its own starting-state function.
  restore_starting_state();
}
