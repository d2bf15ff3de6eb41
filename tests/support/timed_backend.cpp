/*
 * Gives the platform a clock that stands at timed_now, and logs idle waits instead of sleeping.
 */
#include "support/timed_backend.h"

#include "platform/platform.h"

uint64_t timed_now = 0;
std::vector<int> recorded_waits;
const Backend timed_backend = {
    .idle_wait = [](int ms) { recorded_waits.push_back(ms); },
    .now_ms = [] { return timed_now; },
};

void use_timed_backend() {
  timed_now = 0;
  recorded_waits.clear();
  platform_use_backend(&timed_backend);
}
