/*
 * Calls fail_writes() from the ui directory through the platform hook header.
 */
#include "platform/test_hooks.h"
void a() { fail_writes(); }
