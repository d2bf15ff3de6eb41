// The speaker as a square wave on the sound device. Without a device the
// tone is silent; the program's waits take their time all the same.
#pragma once

void sdl_audio_tone(unsigned frequency);  // 0 silences
// Lets the device go after a while of silence: an open device keeps a thread
// busy even when it plays nothing, and the program beeps only now and then.
void sdl_audio_idle();
void sdl_audio_close();
