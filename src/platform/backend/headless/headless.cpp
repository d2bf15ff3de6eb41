// Placeholder until this piece of the program is written.
#include "platform/backend/headless/headless.h"
