/*
 * Makes engine depend on dict: a() does nothing but call b().
 */
#include "engine/a.h"

#include "dict/b.h"
void a() { b(); }
