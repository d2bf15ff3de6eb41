// Placeholder until this piece of the program is written.
#include "engine/conversation.h"
#include <cstdlib>
uint8_t char_table[259]{};

void conversation_loop() {  }
void compose_reply(const char* question, char* reply) {  }
