/*
 * Matches whole words of the command line: one function only reads it and answers a lone
 * information switch, the other edits argc and argv in place. When --whole-pixels is taken out
 * first, a --help beside it counts as lone.
 */
#include "shell/info_switches.h"

#include <cstring>

#ifndef KESTRIM_VERSION
#define KESTRIM_VERSION "1.0"
#endif

bool answer_info_switch(int argc, char** argv, std::FILE* out) {
  // argc counts the program's name, so 2 means one argument; "--help -S" prints nothing and gives
  // false.
  if (argc != 2) return false;
  if (std::strcmp(argv[1], "--version") == 0) {
    std::fprintf(out, "KESTRIM %s\n", KESTRIM_VERSION);
    return true;
  }
  if (std::strcmp(argv[1], "--help") == 0) {
    std::fputs(
        "Usage: kestrim [-S] [--whole-pixels]\n"
        "       kestrim --help | --version\n"
        "Talk with KESTRIM, a visitor from Velundra who learns from everything you type.\n"
        "\n"
        "  -S                      speak the replies (F4 turns speech off and on)\n"
        "  --whole-pixels          enlarge the picture by whole numbers only\n"
        "  --help                  show this text and end\n"
        "  --version               show the version and end\n"
        "\n"
        "Environment:\n"
        "  KESTRIM_WHOLE_PIXELS    1: as --whole-pixels (0 or empty: not)\n"
        "  KESTRIM_SPEECH_COMMAND  the speech command, a path or a name on PATH\n"
        "  KESTRIM_SPEECH_VOICE    the espeak-ng voice of the shipped speech command\n"
        "  KESTRIM_SPEECH_WAV      a WAV file the shipped speech command writes instead\n"
        "  XDG_DATA_HOME           KESTRIM learns in kestrim/ there (~/.local/share)\n"
        "\n"
        "Keys:\n"
        "  F1 help  F2 word  F3 save  F4 speaker  F5 sleep  F6 look  F7 save and end\n"
        "  Enter                   ask the question; Esc clears it\n"
        "  Alt+Enter               full screen and back\n"
        "See kestrim(6) for the files and the exit codes.\n",
        out);
    return true;
  }
  return false;
}

bool take_whole_pixels_switch(int* argc, char** argv) {
  bool found = false;
  // argv[0] stays. kept never passes i, so moving entries down overwrites none still unread, and
  // repeated switches all go.
  int kept = 1;
  for (int i = 1; i < *argc; ++i) {
    if (std::strcmp(argv[i], "--whole-pixels") == 0) {
      found = true;
    } else {
      argv[kept++] = argv[i];
    }
  }
  // Ends the shortened list with a null as argv must: "kestrim --whole-pixels -S" leaves kept at 2
  // and clears argv[2].
  if (kept < *argc) argv[kept] = nullptr;
  *argc = kept;
  return found;
}
