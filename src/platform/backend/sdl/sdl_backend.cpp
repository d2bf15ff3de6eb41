// Placeholder until this piece of the program is written.
#include "platform/backend/sdl/sdl_backend.h"

const Backend* sdl_backend() { return nullptr; }
