// The conversation engine's headline figure: composing the reply to the
// longest question against a bare loop of the same feeds.
#include <cstdint>
#include <cstring>
#include <string>

#include "bare_reply.h"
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

// The same feeds as a bare C loop of its own (bare_reply.h).
void bare_question_feeds(benchmark::State& state) {
  static bench::BareReply bare;
  bare = bench::BareReply();
  char reply[80];
  for (auto _ : state) {
    bare.reply(kQuestion, reply);
    benchmark::DoNotOptimize(reply);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kQuestion.size() * 258);
}

KESTRIM_HEADLINE(compose_reply, compose_question, bare_question_feeds);

}  // namespace
