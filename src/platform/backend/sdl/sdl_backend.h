// The real window: SDL2 video, keyboard, mouse and audio.
#pragma once
#include "platform/platform.h"

const Backend* sdl_backend();
