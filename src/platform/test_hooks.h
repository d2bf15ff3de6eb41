// What only the tests and the test machine ask of the platform: failures
// made on purpose and state the program itself never reads.
#pragma once

// Every write through the DOS file functions fails, as on a full disk:
// dos_fopen and dos_create_fresh still open the file (a write mode still
// creates or truncates it), but every write to the stream fails and so do
// fflush and fclose; dos_replace_file fails and leaves the old file whole.
void dos_files_fail_writes(bool fail);
// Links' paths walked a part at a time even where the kernel could open a
// run of directories without links in one call.
void dos_files_walk_one_part_at_a_time(bool on);

void console_clear_queue();
// The console's text cursor, 1-based column and row.
int console_cursor_column();
int console_cursor_row();
