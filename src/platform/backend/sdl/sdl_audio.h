// The speaker as a square wave on the sound device. Without a device the
// tone is silent; the program's waits take their time all the same.
#pragma once

void sdl_audio_open();
void sdl_audio_close();
void sdl_audio_tone(unsigned frequency);  // 0 silences
