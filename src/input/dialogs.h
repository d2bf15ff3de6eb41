// The look-up dialog and the translation editor.
#pragma once
#include <cstddef>
#include <cstdint>

// The boxes' limits: a word of the dictionary, its translation.
constexpr size_t LOOK_WORD_LIMIT = 6;
constexpr size_t TRANSLATION_LIMIT = 73;
// What the look-up says, in the system message window.
constexpr const char* LOOK_ASKS = "Input word for database.";
constexpr const char* LOOK_NO_WORD = "Word is not input.";
constexpr const char* LOOK_SEARCHING = "Looking for...";
constexpr const char* LOOK_FOUND = "Edit translation string.";
constexpr const char* LOOK_NOT_FOUND = "Word is not found.";

// The word last typed in the look-word box, kept after the dialog for WORD.
extern char look_word[8];

// LOOK: a word typed in the look-word box is looked up, its translation
// edited in the help-line box and stored.
void look_dialog();
// Edits text (at most 73 characters, room for 75 bytes) in the help-line box;
// result (room for 74 bytes) gets the final text, or an empty text after Esc.
void edit_translation(char* result, char* text);
// The word the look-word box holds after keys were typed into it (the box's
// filter and vowel rule, six characters, no blanks around it); word has room
// for LOOK_WORD_LIMIT + 2 bytes.
void typed_look_word(char* word, const char* keys);
// The translation the help-line box holds after keys were typed into it
// (73 characters, no trailing blanks); text has room for TRANSLATION_LIMIT + 2.
void typed_translation(char* text, const char* keys);
// Looks a word up (dict_key and dict_pos set for a store); translation, room
// for TRANSLATION_LIMIT + 2 bytes, gets its text or an empty one.
void look_up_word(const char* word, char* translation);
// Puts this piece back as the program finds it at start.
void reset_dialogs_state();
