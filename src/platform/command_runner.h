// The command processor: runs a program found on PATH with exactly one
// argument, started directly (no shell sees the argument), standard input
// from /dev/null, standard output discarded, and waits for it. Returns the
// exit status, or -1 when it could not be started.
#pragma once
#include <string>
#include <vector>

int run_command(const char* program, const char* argument);
// Ends the command that is running now, and all it started, as a quit does:
// for a program that ends from inside the wait (its display went away).
// Every command stopped so shares one grace time between the request to end
// and the kill.
void stop_running_command();

// The program that runs when `program` is asked for, in place of the one PATH
// finds: the user's or the installation's choice, a path or a name looked up
// on PATH. The chosen one cannot work without at least one of the programs
// in `needs_one_of` (none when it is empty); `how_to_get` tells a user who
// lacks them what to install.
void choose_command(const char* program, const std::string& chosen,
                    const std::vector<std::string>& needs_one_of = {},
                    const std::string& how_to_get = "");
void forget_command_choices();
// The grace time for commands stopped on the way out not yet begun, as a
// new process finds it.
void reset_stop_grace();

// What asking for `program` would start.
struct CommandCheck {
  std::string name;                  // the name or path looked for
  std::string path;                  // the executable found, empty when there is none
  std::vector<std::string> missing;  // what it needs one of, when none is on PATH
  std::string how_to_get;            // the advice given with the choice
};
CommandCheck check_command(const char* program);
