/*
 * Calls from ui into shell: a() reaches b() through the shell's header.
 */
#include "shell/b.h"
void a() { b(); }
