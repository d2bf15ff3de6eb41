// Composing the reply to a 39-character question, timed the same way in the
// browser build and in the desktop build; make bench prints their ratio.
// Prints "compose_reply_us MICROSECONDS" per reply, the best of several rounds.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/bit_memory.h"
#include "engine/conversation.h"

namespace {

// The longest question the input line takes, padded as the loop pads it.
const std::string kQuestion = [] {
  const std::string q = "WHERE Is VELUNDRA AND HOW FAR Is iT NOW";  // 39 characters
  return q + std::string(q.size(), ' ');
}();

double round_us(int replies) {
  char reply[80];
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < replies; ++i) compose_reply(kQuestion.c_str(), reply);
  const auto end = std::chrono::steady_clock::now();
  volatile char keep = reply[0];
  (void)keep;
  return std::chrono::duration<double, std::micro>(end - start).count() / replies;
}

}  // namespace

int main() {
  std::memset(bit_memory, 0, sizeof bit_memory);
  std::memset(char_table, 0, sizeof char_table);
  memory_cursor = 1;
  last_bit = 0;
  double best = round_us(20);
  for (int i = 0; i < 7; ++i) {
    const double us = round_us(100);
    if (us < best) best = us;
  }
  std::printf("compose_reply_us %.2f\n", best);
  return 0;
}
