/*
 * Matches switches by exact spelling; taking --whole-pixels out first, which shortens argv in
 * place, lets "--help --whole-pixels" still count as a lone --help.
 */
#include "shell/info_switches.h"

#include <cstring>

#ifndef KESTRIM_VERSION
#define KESTRIM_VERSION "1.0"
#endif

bool answer_info_switch(int argc, char** argv, std::FILE* out) {
  if (argc != 2) return false;
  if (std::strcmp(argv[1], "--version") == 0) {
    std::fprintf(out, "KESTRIM %s\n", KESTRIM_VERSION);
    return true;
  }
  if (std::strcmp(argv[1], "--help") == 0) {
    std::fprintf(out,
                 "Usage: kestrim [-S]\n"
                 "Talk with KESTRIM, a visitor from Velundra who learns from everything you type.\n"
                 "  -S         speak through the speech command (F4 turns it off and on)\n"
                 "  --whole-pixels  enlarge the picture by whole numbers only\n"
                 "  --help     show this text and end\n"
                 "  --version  show the version and end\n"
                 "Press F1 in the program for its help pages; F7 saves and ends it.\n");
    return true;
  }
  return false;
}

bool take_whole_pixels_switch(int* argc, char** argv) {
  bool found = false;
  int kept = 1;
  for (int i = 1; i < *argc; ++i) {
    if (std::strcmp(argv[i], "--whole-pixels") == 0) {
      found = true;
    } else {
      // kept never passes i, so no unread argument is overwritten: in "kestrim --whole-pixels -S",
      // -S moves from slot 2 to 1 and argc becomes 2.
      argv[kept++] = argv[i];
    }
  }
  // Keeps the shortened list null-ended; with nothing removed, the old end still stands.
  if (kept < *argc) argv[kept] = nullptr;
  *argc = kept;
  return found;
}
