/*
 * Plain byte-string helpers that know only ASCII letters and blanks; a copy's buffer needs room
 * for the cut length plus the NUL.
 */
#include "common/strings.h"

#include <cstring>

void trim_left(char* s) {
  size_t n = 0;
  while (s[n] == ' ') ++n;
  // Source and target overlap, hence memmove; the + 1 brings the NUL along.
  if (n) std::memmove(s, s + n, std::strlen(s + n) + 1);
}

void trim_right(char* s) {
  size_t n = std::strlen(s);
  while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\t')) --n;
  s[n] = '\0';
}

void upper_copy(char* dst, const char* s) {
  size_t i = 0;
  for (; s[i] && i < 79; ++i) {
    char c = s[i];
    dst[i] = (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
  }
  dst[i] = '\0';
}

void copy_substring(char* dst, const char* s, int pos, int len) {
  if (len > 100) len = 100;
  if (len < 0) len = 0;
  size_t avail = std::strlen(s);
  // A pos below 1 counts as 1. From "ABCD" with len 2, pos 3 gives "CD" and pos 4 gives "D ".
  size_t start = pos > 0 ? size_t(pos - 1) : 0;
  int i = 0;
  // Past the end of s there is nothing to copy; the buffer is blank-filled so
  // that exactly len bytes stand before the NUL.
  for (; i < len; ++i) dst[i] = (start + size_t(i) < avail) ? s[start + size_t(i)] : ' ';
  dst[i] = '\0';
}

// The cut at 101 comes before the trimming, so blanks left at the cut go too; dst needs up to 102
// bytes.
void trimmed_copy(char* dst, const char* s) {
  size_t n = 0;
  while (s[n] && n < 101) ++n;
  while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\t')) --n;
  std::memcpy(dst, s, n);
  dst[n] = '\0';
}

unsigned char apply_vowel_rule(unsigned char c) {
  unsigned char up = (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 'a' + 'A') : c;
  switch (up) {
    case 'A':
    case 'E':
    case 'I':
    case 'O':
    case 'U': return c;
    default: return up;
  }
}
