// String helpers on NUL-terminated byte strings; the copies go into a buffer
// the caller provides, cut to the sizes given here.
#pragma once

void trim_left(char* s);                    // drops leading spaces (space only), in place
void trim_right(char* s);                   // drops trailing spaces and tabs, in place
void upper_copy(char* dst, const char* s);  // a..z to A..Z; at most 79 characters + NUL
// Exactly len bytes of s from the 1-based position pos, then a NUL; at most 101 bytes.
void copy_substring(char* dst, const char* s, int pos, int len);
void trimmed_copy(char* dst, const char* s);  // without trailing blanks; at most 101 characters

// The vowel rule: A, E, I, O, U (either case) keep their case, a..z become capitals,
// everything else is unchanged.
unsigned char apply_vowel_rule(unsigned char c);
