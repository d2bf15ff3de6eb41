// Where an installed KESTRIM keeps what it learned. Started in a directory
// without chip.map, the installed program moves into the user's own data
// directory ($XDG_DATA_HOME/kestrim, else ~/.local/share/kestrim), seeded from
// the installed data without ever overwriting a file there. Run from a
// directory that holds chip.map it stays where it is, as it always has; the
// home directory is not one of those, whatever it holds.
#pragma once
#include <string>

struct LaunchPlan {
  std::string installed_data;  // <prefix>/share/kestrim, empty when not installed
  std::string user_data;       // the per-user directory, empty when not used
  std::string speech_dir;      // directory holding the speech command, if any
};

// Decides from the executable's path and the environment; changes nothing.
LaunchPlan plan_launch(const std::string& executable_path);
// Seeds and enters the user directory and puts the speech command on PATH.
// Returns false (and prints why) when the user directory cannot be made.
bool carry_out_launch(const LaunchPlan& plan);
// Both, for the program's real start.
void prepare_run_directory();
