/*
 * Forwards p() straight to s(), which it reaches through the sdl header.
 */
#include "platform/backend/sdl/s.h"
void p() { s(); }
