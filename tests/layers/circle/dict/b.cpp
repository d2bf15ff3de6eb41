/*
 * Makes dict depend on engine: b() does nothing but call a().
 */
#include "dict/b.h"

#include "engine/a.h"
void b() { a(); }
