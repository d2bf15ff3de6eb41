// The conversation engine's headline figure: composing the reply to the
// longest question against a bare loop of the same feeds.
#include <cstdint>
#include <cstring>
#include <string>

#include "bench_registry.h"
#include "commands/commands.h"
#include "engine/bit_memory.h"
#include "engine/conversation.h"
#include "engine/learned_files.h"

namespace {

// The longest question the input line takes, padded as the loop pads it.
const std::string kQuestion = [] {
  const std::string q = "WHERE Is VELUNDRA AND HOW FAR Is iT NOW";  // 39 characters
  return q + std::string(q.size(), ' ');
}();

void fresh_memory() {
  std::memset(bit_memory, 0, sizeof bit_memory);
  std::memset(char_table, 0, sizeof char_table);
  memory_cursor = 1;
  last_bit = 0;
}

void compose_question(benchmark::State& state) {
  fresh_memory();
  char reply[80];
  for (auto _ : state) {
    compose_reply(kQuestion.c_str(), reply);
    benchmark::DoNotOptimize(reply);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kQuestion.size() * 258);
}

// The same feeds as a bare C loop of its own over its own cells (2^18 bits in
// 16-bit words, the first cell in the top bit): each character's level as
// that many ones then zeros up to 258 bits, each bit XORed with the last
// output, the sum of outputs picking the reply's character from a table of
// 259 that the question's character then takes.
uint16_t bare_cells[16384];
unsigned char bare_table[259];

void bare_question_feeds(benchmark::State& state) {
  std::memset(bare_cells, 0, sizeof bare_cells);
  std::memset(bare_table, 0, sizeof bare_table);
  uint32_t cursor = 1;
  unsigned last = 0;
  char reply[80];
  for (auto _ : state) {
    int j = 0;
    for (unsigned char c : kQuestion) {
      const int level = static_cast<signed char>(c);
      int sum = 0;
      for (int k = 0; k < 258; ++k) {
        if (cursor >= (1u << 18)) cursor = 1;
        const unsigned in = (level > k ? 1u : 0u) ^ last;
        uint16_t* word = &bare_cells[cursor >> 4];
        const unsigned shift = 15 - (cursor & 15);
        last = (*word >> shift) & 1u;
        *word = static_cast<uint16_t>((*word & ~(1u << shift)) | (in << shift));
        cursor = 2 * cursor + in;
        sum += static_cast<int>(last);
      }
      reply[j++] = static_cast<char>(bare_table[sum]);
      bare_table[sum] = c;
    }
    reply[j] = '\0';
    benchmark::DoNotOptimize(reply);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kQuestion.size() * 258);
}

KESTRIM_HEADLINE(compose_reply, compose_question, bare_question_feeds);

}  // namespace
