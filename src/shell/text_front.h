// KESTRIM at a terminal or in a pipe (kestrim-text): the conversation of the
// window, its files, its lock and its clock, as plain lines. At a terminal
// the welcome and the system lines are printed, a short prompt waits for
// each question and lines that begin with a colon are commands; in a pipe
// only the replies go to the output, one line for each question asked.
#pragma once

// The exit statuses, as a Unix program gives them: 0 after BYE, :exit or the
// end of the input, 1 when a save failed, 2 for a command line it does not
// take, 6 beside another KESTRIM (EXIT_ALREADY_RUNNING), and 128 + N after
// signal N ended it (what was learned saved first).
constexpr int TEXT_EXIT_NORMAL = 0;
constexpr int TEXT_EXIT_SAVE_FAILED = 1;
constexpr int TEXT_EXIT_USAGE = 2;
constexpr int TEXT_EXIT_BY_SIGNAL = 128;

// Talks in the current directory, reading lines from input_fd and writing
// replies (and at a terminal the rest) to output_fd; the program's messages
// go to standard output, which the caller points where they belong. With
// speech, the replies and the welcome are spoken as in the window. Takes the
// directory's lock, loads, talks, saves; returns the exit status.
int run_text_front(bool speech, int input_fd, int output_fd);
