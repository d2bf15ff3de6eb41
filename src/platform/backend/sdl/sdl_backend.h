// The real window: SDL2 video, keyboard, mouse and audio.
#pragma once
#include "platform/backend.h"

const Backend* sdl_backend();

// Whole-number scales only, however much border that leaves (the user's
// --whole-pixels); otherwise the picture fills the window with sharp pixels.
void sdl_whole_pixels_only(bool only);
