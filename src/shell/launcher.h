// Where an installed KESTRIM keeps what it learned. Started in a directory
// without chip.map, the installed program moves into the user's own data
// directory ($XDG_DATA_HOME/kestrim, else ~/.local/share/kestrim), seeded from
// the installed data without ever overwriting a file there. Run from a
// directory that holds chip.map it stays where it is, as it always has; the
// home directory is not one of those, whatever it holds.
#pragma once
#include <string>
#include <vector>

struct LaunchPlan {
  std::string installed_data;  // <prefix>/share/kestrim, empty when not installed
  std::string user_data;       // the per-user directory, empty when not used
  std::string speech_command;  // the speech command chosen, empty for `read` on PATH
  // Programs the chosen speech command needs one of, and what to tell a user
  // who has none of them or whose named command is missing.
  std::vector<std::string> speech_needs;
  std::string speech_how_to_get;
};

// Decides from the executable's path and the environment; changes nothing.
LaunchPlan plan_launch(const std::string& executable_path);
// Seeds and enters the user directory and sets the speech command.
// Returns false (and prints why) when the user directory cannot be made.
bool carry_out_launch(const LaunchPlan& plan);
// Both, for the program's real start.
void prepare_run_directory();
// Started with standard input, output or error closed (as some launchers
// do), the next file opened would take its number: the display's connection
// would get the start-up lines written into it. Each closed one reads and
// writes nothing instead.
void open_closed_standard_descriptors();
