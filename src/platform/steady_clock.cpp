/*
 * The function-local static is set once, by the first call, and each reading is the time since
 * then.
 */
#include "platform/steady_clock.h"

#include <chrono>

uint64_t steady_now_ms() {
  static const auto start = std::chrono::steady_clock::now();
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now() - start)
                                   .count());
}
