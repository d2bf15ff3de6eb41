// The command processor: runs a program found on PATH with exactly one
// argument, started directly (no shell sees the argument), standard input
// from /dev/null, standard output discarded, and waits for it. Returns the
// exit status, or -1 when it could not be started.
#pragma once

int run_command(const char* program, const char* argument);
