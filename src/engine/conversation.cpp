#include "engine/conversation.h"

#include <cstring>

#include "common/starting_state.h"
#include "common/strings.h"
#include "engine/bit_memory.h"
#include "engine/learned_files.h"

namespace {

constexpr int FEEDS_PER_CHARACTER = 258;

}  // namespace

uint8_t char_table[259]{};

void compose_reply(const char* question, char* reply) {
  int j = 0;
  // The reply buffer holds 79 characters; a longer question is cut there.
  for (; question[j] != '\0' && j < REPLY_SIZE - 1; ++j) {
    const unsigned char c = apply_vowel_rule(static_cast<unsigned char>(question[j]));
    // A code from 1 to 127 is fed as that many ones, then zeros up to 258 bits;
    // the codes 128 to 255 count as negative and are fed as zeros only.
    const int level = static_cast<int8_t>(c);
    int sum = 0;
    for (int k = 0; k < FEEDS_PER_CHARACTER; ++k) sum += memory_op(level > k ? 1 : 0, MEMORY_FEED);
    reply[j] = static_cast<char>(char_table[sum]);
    char_table[sum] = c;
  }
  reply[j] = '\0';
}

void load_char_table() {
  char name[16];
  learned_file_name(name, sizeof name, "ch");
  read_headed_file(name, char_table, sizeof char_table);
}

void reset_conversation_state() { std::memset(char_table, 0, sizeof char_table); }

namespace {
const StartingState conversation_start(reset_conversation_state);
}  // namespace
