// Speech through the external command `read`, only while SPEAKER is on.
#pragma once

// The name the program asks the command processor for; the start-up may
// have chosen another program to run under it.
constexpr const char* SPEECH_COMMAND = "read";

void speak(const char* text);
void spell_out(char* text);
// Says once on standard error and in a message box why nothing will be
// heard, and what to install, when no speech command can be found or the one
// found lacks what it needs.
void report_speech_unavailable();
