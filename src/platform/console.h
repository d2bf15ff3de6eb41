// The DOS console: a key queue read without echo and without waiting (what
// function 06h delivers: characters 1..255, an extended key as 0 then its
// scan code), a text cursor, text written at console cells over the graphics
// in the 8 x 16 font, and standard output.
#pragma once
#include <cstdint>

// Direct console input: -1 when nothing is waiting, else the next byte 0..255.
int dos_direct_console_input();
// Whether a byte waits in the queue, without taking it.
bool console_key_waiting();

// The text cursor, 1-based column and row.
void gotoxy(int column, int row);
// Writes at the cursor: in graphics mode over the picture (cell (c, r) at
// pixel ((c - 1) * 8, (r - 1) * 16), light grey on black), otherwise to
// standard output. A line end moves to column 1 of the next row.
void console_write(const char* text);

// Standard output of the program (messages before graphics starts, the last
// line after it closes). Flushed at once; headless runs keep a record.
void dos_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Writes text to standard output the same way.
void console_stdout(const char* text);
