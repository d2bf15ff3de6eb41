// Placeholder until this piece of the program is written.
#include "platform/platform.h"
#include <cstdlib>
#include <type_traits>

void platform_use_backend(const Backend* backend) {  }
const Backend& platform_backend() { static std::remove_reference_t<const Backend&> v{}; return v; }
void platform_pump() {  }
void platform_present() {  }
void platform_idle_wait() {  }
bool platform_quit_requested() { return {}; }
void platform_request_quit() {  }
void platform_clear_quit() {  }
void platform_install_signal_handlers() {  }
[[noreturn]] void platform_exit(int code) { std::abort(); }
