// Installing a backend starts the machine afresh: each device of the platform
// is left in a state a new process would not find it in, and the next install
// must put every one of them back.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "platform/backend.h"
#include "platform/backend/headless/headless.h"
#include "platform/bgi.h"
#include "platform/command_runner.h"
#include "platform/console.h"
#include "platform/dos_files.h"
#include "platform/framebuffer.h"
#include "platform/mouse_driver.h"
#include "platform/platform.h"
#include "platform/random.h"
#include "platform/test_hooks.h"
#include "support/test_env.h"

namespace {

// Whether a file can be written through the program's file functions.
bool writes_succeed() {
  FILE* f = dos_fopen("probe.txt", "wb");
  if (!f) return false;
  const bool put = std::fputs("x", f) >= 0;
  return std::fclose(f) == 0 && put;
}

TEST(BackendInstall, PutsBackEveryDeviceOfThePlatform) {
  TestDir dir(false);
  const struct {
    const char* device;
    std::function<void()> disturb;
    std::function<bool()> as_new;
  } devices[] = {
      {"the key queue", [] { console_push_char('q'); }, [] { return !console_key_waiting(); }},
      {"the console's cursor", [] { gotoxy(7, 9); },
       [] { return console_cursor_column() == 1 && console_cursor_row() == 1; }},
      {"the framebuffer",
       [] {
         framebuffer().pixels[0] = 9;
         framebuffer().border = 3;
       },
       [] { return framebuffer().pixels[0] == 0 && framebuffer().border == 0; }},
      {"the drawing colour", [] { setcolor(5); }, [] { return getcolor() == 15; }},
      {"the mouse driver", [] { mouse_driver_show(); }, [] { return !mouse_driver_visible(); }},
      // Seed 1's first value.
      {"the random generator", [] { dos_srand(77); }, [] { return dos_rand() == 346; }},
      {"the failing writes", [] { dos_files_fail_writes(true); }, writes_succeed},
      {"the chosen commands", [] { choose_command("read", "someone-else", {}, ""); },
       [] { return check_command("read").name == "read"; }},
      {"the request to end", platform_request_quit, [] { return !platform_quit_requested(); }},
  };
  for (const auto& d : devices) {
    headless::install();
    d.disturb();
    ASSERT_FALSE(d.as_new()) << d.device << " was not disturbed";
    headless::install();
    EXPECT_TRUE(d.as_new()) << d.device << " kept what the earlier run left";
  }
}

}  // namespace
