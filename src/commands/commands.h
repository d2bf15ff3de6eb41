// What the keys and buttons of the main screen do. The line editor serves
// F1 (HELP), F3 (SAVE), F4 (SPEAKER), F5 (SLEEP) and F7 (EXIT) wherever it
// waits; the question prompt serves F2 (WORD) and F6 (LOOK, the look-up
// dialog).
#pragma once
#include <cstdint>

// The command of a key the line editor waited through; other keys do nothing.
void run_command_key(uint16_t key);

// HELP: the help viewer on the main page, the HELP button held while it runs.
void open_main_help();
// WORD: the word last looked up goes after the question, as far as the
// question's limit allows.
void insert_look_word(char* question);
// SAVE: the bit memory, the character table and, when words were stored,
// the dictionary's index.
void save_learned();
// The same save; false when a file could not be written (said on standard
// output as "FILE ... not found").
bool save_learned_files();
// SPEAKER: switched on and off, only when the program was started with -S.
void toggle_speaker();
// SLEEP: the memory dreams on its own output until a key comes.
void sleep_mode();
// The farewell's words: said before the save, and at the very end.
constexpr const char* FAREWELL_SPOKEN = "Good! bye  my friend.        Saving system data.";
constexpr const char* FAREWELL_LAST_SPOKEN = "Chaa!o.";
// EXIT: the farewell; everything learned is saved.
[[noreturn]] void goodbye();
