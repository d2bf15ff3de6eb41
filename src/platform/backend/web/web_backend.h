// The program in a browser tab: the picture on the page's canvas, keys and
// mouse from the page, the clock from the page's timer, the speaker through
// the page's audio, the speech command as the page's speech synthesis. Every
// wait hands the tab back to the browser until its time is up or something
// arrives, so a program that waits for a question costs next to nothing.
#pragma once
#include "platform/backend.h"

const Backend* web_backend();

// Mounts the browser's persistent store as the run directory, seeds it with
// the program's data where a file is missing, and enters it. Returns false
// (the page says why) when the store cannot be used; the run directory then
// lives in memory only.
bool web_enter_run_directory();
