// The line editor and the command keys of the main screen.
#pragma once
#include <cstddef>
#include <cstdint>

extern int16_t left_down, right_down, left_was_up;

uint8_t line_input_step(char* text, uint16_t* key, int16_t window);
// What one key (c, and key as wait_key gives it) does to the text of the
// line editor in window, as line_input_step takes it after its wait: outside
// the help-line box only letters, the blank, ' , / \ and the editing keys
// are taken, the vowel rule applied; a character is appended, Backspace
// takes the last one off. Returns the key as taken, 0 for one dropped.
uint8_t line_input_key(char* text, uint8_t c, uint16_t key, int16_t window);
// A character of a line of text typed into a box as its key: the box is cut
// to limit first, as the prompts cut before every key, then the key is
// taken as line_input_key takes it; Backspace, Enter and Esc, which no text
// holds, are dropped. Cut once more after the last character.
void type_character(char* text, uint8_t c, size_t limit, int16_t window);
uint8_t wait_key(uint16_t* key);
uint8_t mouse_hit_test(uint16_t* key);

// Pointed at the program's own functions (shell/hooks.cpp), by default
// doing nothing: what every key the editor waits through does
// (F1, F3, F4, F5 and F7 are commands; the others do nothing), and what a
// click on the title bar and on the small box beside "HO OM" starts.
extern void (*on_command_key)(uint16_t key);
extern void (*on_title_bar)();
extern void (*on_farewell_box)();
// Puts this piece back as the program finds it at start.
void reset_line_input_state();
