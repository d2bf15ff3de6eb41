// Placeholder until this piece of the program is written.
#include "platform/framebuffer.h"
#include <cstdlib>
#include <type_traits>

Framebuffer& framebuffer() { static std::remove_reference_t<Framebuffer&> v{}; return v; }
void framebuffer_reset() {  }
void framebuffer_touch() {  }
