// Placeholder until this piece of the program is written.
#include "engine/speech.h"
#include <cstdlib>

void speak(const char* text) {  }
void spell_out(char* text) {  }
