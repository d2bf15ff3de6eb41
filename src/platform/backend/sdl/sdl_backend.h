// The real window: SDL2 video, keyboard, mouse and audio.
#pragma once
#include "platform/backend.h"

const Backend* sdl_backend();
