// The program in a browser tab.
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
