// The look-up dialog and the translation editor.
#pragma once
#include <cstdint>

// The word last typed in the look-word box, kept after the dialog for WORD.
extern char look_word[8];

// LOOK: a word typed in the look-word box is looked up, its translation
// edited in the help-line box and stored.
void look_dialog();
// Edits text (at most 73 characters, room for 75 bytes) in the help-line box;
// result (room for 74 bytes) gets the final text, or an empty text after Esc.
void edit_translation(char* result, char* text);
// Puts this piece back as the program finds it at start.
void reset_dialogs_state();
