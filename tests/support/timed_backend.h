// A backend whose clock the test sets and whose idle waits it records, for
// the tests of how long the platform lets the program sleep.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/backend.h"

extern uint64_t timed_now;               // the backend's clock, in milliseconds
extern std::vector<int> recorded_waits;  // each idle wait's length, in order
extern const Backend timed_backend;

// Installs the backend with its clock at 0 and no wait recorded.
void use_timed_backend();
