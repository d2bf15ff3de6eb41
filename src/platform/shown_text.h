// What the screen shows that is words: each line of the system window, the
// greeting and each reply in the conversation window, a help page as it is
// put up and the reference selected on it, the translation the dictionary
// finds, and the question asked. The picture stays what it is; a backend
// that can (the page) hands the same words to a reader that cannot see the
// picture, and lists them for a visitor who wants to read back. Backends
// without a use for it ignore it.
#pragma once

// The values are what the page's side is told; they never change meaning.
enum class ShownText : int {
  SYSTEM_LINE = 0,  // a line written in the system window
  GREETING = 1,     // the welcome in the conversation window, lines parted by '\n'
  REPLY = 2,        // a reply at the foot of the conversation window
  HELP_PAGE = 3,    // the help page just put up, its lines parted by '\n'
  TRANSLATION = 4,  // the translation the dictionary found for the word looked up
  QUESTION = 5,     // the question as it is asked (shown in the input line)
  // The reference the help viewer has selected, which Enter follows: when a
  // page comes up and each time the arrows or the pointer move the
  // selection. Four decimal numbers and the reference's words, parted by
  // blanks: its number on the page (from 1), how many references the keys
  // reach there, the line of the last HELP_PAGE text it stands in (from 0)
  // and the column its words start at (from 0).
  HELP_REFERENCE = 6,
};

// Tells the backend that text was shown; text is in the screen's characters
// (Latin-1), NUL-ended. Defined with the platform's other calls of the backend.
void show_as_text(ShownText kind, const char* text);
