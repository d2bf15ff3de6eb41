#include "shell/shell.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "commands/commands.h"
#include "common/settings.h"
#include "common/starting_state.h"
#include "dict/dictionary.h"
#include "engine/bit_memory.h"
#include "engine/speech.h"
#include "help/help_file.h"
#include "help/screen_stash.h"
#include "input/help_dialog.h"
#include "input/keyboard.h"
#include "platform/bgi.h"
#include "platform/command_runner.h"
#include "platform/console.h"
#include "platform/dos_files.h"
#include "platform/platform.h"
#include "platform/video_bios.h"
#include "shell/conversation_loop.h"
#include "ui/main_screen.h"
#include "ui/mouse.h"
#include "ui/text_output.h"
#include "ui/window_table.h"

namespace {

// The exit code of a run whose display went away under it.
constexpr int DISPLAY_LOST_CODE = 5;

// Until the learned files have been read, a save would write empty tables
// over them.
bool learned_data_loaded = false;

void reset_shell_state() { learned_data_loaded = false; }
const StartingState shell_start(reset_shell_state);

// Whether standard error is the very file standard output is (a terminal,
// or a log that 2>&1 sends both to).
bool standard_error_is_standard_output() {
  struct stat out = {}, err = {};
  return fstat(1, &out) == 0 && fstat(2, &err) == 0 && out.st_dev == err.st_dev &&
         out.st_ino == err.st_ino;
}

std::string working_directory() {
  char dir[PATH_MAX];
  return getcwd(dir, sizeof dir) ? dir : "this directory";
}

// A start-up failure said on standard error, where a shell or a service log
// looks, and in a box for a start from the menu, which shows neither; with
// also_on_standard_output on standard output too, as the program's own line,
// and then on standard error only where that is another file.
void tell_start_up_failure(const std::string& text, bool also_on_standard_output) {
  if (also_on_standard_output) dos_printf("%s\n", text.c_str());
  if (!also_on_standard_output || !standard_error_is_standard_output()) {
    std::fprintf(stderr, "kestrim: %s\n", text.c_str());
    std::fflush(stderr);
  }
  platform_message_box(prog_name, text.c_str());
}

}  // namespace

int kestrim_main(int argc, char** argv) {
  // The close button, Ctrl+C, a kill and a hang-up all end the program
  // through goodbye.
  platform_install_signal_handlers();
  // 08h VGA colour, 0Ah..0Ch MCGA and FFh (not recognised) pass.
  if (display_combination() < 8) error_exit(1);
  parse_command_line(argc, argv);
  claim_working_directory();
  // A user who asked for speech hears why there is none, but the program
  // runs on without it.
  if (sound_switch == 1) report_speech_unavailable();
  start_up();
  conversation_loop();
  goodbye();
}

uint8_t display_combination() { return video_display_combination(); }

void parse_command_line(int argc, char** argv) {
  std::memcpy(prog_name, "KESTRIM", sizeof prog_name);
  // No argument, or two and more, are not examined.
  if (argc != 2) return;
  const char* arg = argv[1];
  if (arg[0] != '-') error_exit(2);
  char key = arg[1];
  if (key >= 'a' && key <= 'z') key = static_cast<char>(key - 'a' + 'A');
  if (key != 'S') error_exit(2);
  sound_switch = 1;
}

void start_up() {
  // Both loads run in text mode, so their messages are readable there.
  memory_op(0, MEMORY_LOAD);
  load_dictionary();
  learned_data_loaded = true;

  // Without a screen to draw on the program cannot run at all.
  if (!open_start_up_screen()) error_exit(1);

  init_window_table();
  draw_main_screen();
  layout_help_dialog(2);
  build_help_index();
  mouse_reset();
  mouse_set_range(1, 1, static_cast<int16_t>(max_y - 5), static_cast<int16_t>(max_x - 5));
}

void claim_working_directory() {
  // Two KESTRIM on one directory would mix what each learned and undo each
  // other's saves: the second ends before it reads any file. Where no lock
  // can be taken at all the start goes on, and says so.
  const DirectoryLock lock = dos_lock_directory(".");
  if (lock == DirectoryLock::UNAVAILABLE) {
    char dir[PATH_MAX];
    std::fprintf(stderr,
                 "kestrim: no lock can be taken in %s; a second KESTRIM started there is not "
                 "stopped\n",
                 getcwd(dir, sizeof dir) ? dir : "this directory");
    std::fflush(stderr);
  }
  if (lock != DirectoryLock::BUSY) return;
  error_exit(EXIT_ALREADY_RUNNING);
}

void end_without_display(const char* what) {
  // A speech command running now must neither hold up the save nor outlive
  // the program.
  stop_running_command();
  std::fprintf(stderr, "kestrim: %s; %s\n", what,
               learned_data_loaded ? "saving what was learned and ending" : "ending");
  std::fflush(stderr);
  if (learned_data_loaded) save_learned();
  // The help viewer may have been open: its stash files go, as when it closes.
  screen_stash('H', win_table[SLOT_HELP_PANEL]);
  platform_exit(DISPLAY_LOST_CODE);
}

void error_exit(int16_t code) {
  // What made the picture unreadable, before closing graphics changes it.
  const int error = errno;
  // Code 4 comes with graphics open; the message must be read on the text screen.
  if (code == 4 || graphics_open()) closegraph();
  switch (code) {
    case 1: dos_printf("It's neccessary VGA or MCGA adapter for correct program work \n"); break;
    case 2:
      dos_printf("Not correct comand line key for sound blaster\n");
      dos_printf(" Run   %s.EXE [-S]\n", prog_name);
      // The lines above are the program's own; this one tells a user of
      // today where the switches are explained.
      std::fprintf(stderr, "Try 'kestrim --help' for more information.\n");
      break;
    case 3:
      dos_printf("You input extra line parametr\n");
      dos_printf(" Run   %s.EXE [-S]\n", prog_name);
      break;
    case 4: {
      dos_printf("Verify the existence of  CHIP.MAP  file in current directory\n");
      // The directory the line above calls current is the one KESTRIM works
      // in, which a start from the menu does not show.
      const std::string text = std::string(prog_name) + " cannot read its picture " +
                               CHIP_PICTURE_FILE + " in " + working_directory() + " (" +
                               std::strerror(error) + "), the directory it works in; it ends.";
      tell_start_up_failure(text, false);
      break;
    }
    case EXIT_ALREADY_RUNNING:
      tell_start_up_failure(std::string(prog_name) + " is already running in " +
                                working_directory() +
                                ". Only one can use the files there; this one ends.",
                            true);
      break;
    default: break;
  }
  platform_exit(code);
}
