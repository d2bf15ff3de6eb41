// The welcome: star field, red greeting, twinkling stars, the introduction.
#pragma once

// The greeting (lines ended by \r, as the window prints them) and its
// spoken form, then the visitor's introduction, each line as shown and as
// spoken.
constexpr const char* WELCOME_GREETING =
    "\rWELCOME TO VELUNDRA!\r\r"
    "   TALK WITH KESTRIM.\r\r"
    "   WISH YOU GOOD LUCK!\r";
constexpr const char* WELCOME_SPOKEN = "Hello.          Welcome   to    Velundra.";
struct Introduction {
  const char* shown;
  const char* spoken;
};
constexpr Introduction INTRODUCTION[] = {
    {"My name is KESTRIM", "My name is  kestrim"},
    {"I want to talk with You", "i want to  talk with  you"},
    {"Input Your questions", "input  your  questions"},
};
#include <cstdint>

void welcome();
// "Press any key to continue." in the system window, and spoken.
void press_any_key_prompt();
void sparkle(int16_t x, int16_t y, int16_t colour, int16_t guard, int16_t ms);
