// The program in a browser tab.
#include <emscripten.h>

#include "engine/bit_memory.h"
#include "platform/backend.h"
#include "platform/backend/web/web_backend.h"
#include "platform/backend_install.h"
#include "platform/platform.h"
#include "shell/shell.h"

int main(int argc, char** argv) {
  web_enter_run_directory();
  platform_install_backend(web_backend());
  return kestrim_main(argc, argv);
}

extern "C" {
// The feeds SLEEP's dreams made since the page started, for the browser's
// benchmark; read while the program waits or yields to the page.
EMSCRIPTEN_KEEPALIVE double kestrim_feeds_dreamed() {
  return static_cast<double>(memory_feeds_dreamed);
}
}
