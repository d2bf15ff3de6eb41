// What the screen shows that is words: each line of the system window, the
// greeting and each reply in the conversation window, a help page as it is
// put up, the translation the dictionary finds, and the question asked. The
// picture stays what it is; a backend that can (the page) hands the same
// words to a reader that cannot see the picture, and lists them for a
// visitor who wants to read back. Backends without a use for it ignore it.
#pragma once

// The values are what the page's side is told; they never change meaning.
enum class ShownText : int {
  SYSTEM_LINE = 0,  // a line written in the system window
  GREETING = 1,     // the welcome in the conversation window, lines parted by '\n'
  REPLY = 2,        // a reply at the foot of the conversation window
  HELP_PAGE = 3,    // the help page just put up, its lines parted by '\n'
  TRANSLATION = 4,  // the translation the dictionary found for the word looked up
  QUESTION = 5,     // the question as it is asked (shown in the input line)
};

// Tells the backend that text was shown; text is in the screen's characters
// (Latin-1), NUL-ended. Defined with the platform's other calls of the backend.
void show_as_text(ShownText kind, const char* text);
