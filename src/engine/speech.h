// Speech through the external command `read`, only while SPEAKER is on.
#pragma once

void speak(const char* text);
void spell_out(char* text);
