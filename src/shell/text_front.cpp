#include "shell/text_front.h"

#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "commands/commands.h"
#include "common/settings.h"
#include "common/strings.h"
#include "dict/dictionary.h"
#include "engine/bit_memory.h"
#include "engine/conversation.h"
#include "engine/speech.h"
#include "input/dialogs.h"
#include "input/keyboard.h"
#include "input/line_input.h"
#include "platform/dos_files.h"
#include "platform/platform.h"
#include "shell/shell.h"
#include "shell/welcome.h"
#include "ui/window_table.h"

namespace {

// The characters of a command line that are read; the rest of a longer one
// is passed over, as nothing a command takes is so long.
constexpr size_t COMMAND_LIMIT = 1024;
// Feeds of SLEEP between two looks at the input: a few milliseconds.
constexpr uint32_t DREAM_RUN = 1u << 20;
constexpr const char* PROMPT = "> ";
// The longest a reply waits to be written while the next question is
// already there to be answered.
constexpr auto REPLY_WAITS_AT_MOST = std::chrono::milliseconds(1);

constexpr const char* HELP_LINES[] = {
    "Type a question and press Enter; BYE, :exit or Ctrl-D save and end.",
    ":save           save what KESTRIM has learned",
    ":sleep          KESTRIM dreams until you press Enter",
    ":look WORD      the translation kept for a word",
    ":store WORD TEXT  keep TEXT as the word's translation",
    ":speaker        speech off and on (kestrim-text -S)",
    ":help           these lines;  :exit  save and end",
};

class TextFront {
 public:
  TextFront(int input_fd, int output_fd) : in_(input_fd), out_(output_fd) {}

  int run();

 private:
  enum class Input { READY, END, QUIT };

  // Lines for the user: at a terminal on the output, in a pipe on standard
  // error, which is where another program's messages are looked for.
  void say(const std::string& line);
  // A reply (or at a terminal any line) on the output; false once the
  // output is gone.
  bool put(const std::string& text);
  // The replies not yet written, written now; false once the output is gone.
  bool hand_on_replies();
  bool next_line_waiting() const {
    return std::memchr(buffer_ + pos_, '\n', len_ - pos_) != nullptr;
  }
  Input wait_for_input();
  // Whether a character waits without waiting for it.
  bool input_waiting();
  void welcome_lines();
  // One whole line of input; false when it ends the conversation.
  bool finish_line();
  bool ask();
  bool command(const std::string& line);
  void sleep_until_next_line();
  int end_conversation();

  const int in_;
  const int out_;
  const bool tty_ = isatty(in_) == 1;
  bool output_gone_ = false;
  // In a pipe, while the next question already waits in what was read, the
  // replies are written together: each one at the latest a millisecond after
  // it was composed, and every one before the program waits for input or
  // does anything else. A reader that gives one line at a time has each
  // reply at once; one that gives many does not wake for every line.
  std::string unwritten_;
  std::chrono::steady_clock::time_point unwritten_since_;

  char buffer_[1 << 16];
  size_t pos_ = 0, len_ = 0;
  bool eof_ = false;

  // The line being read: a question typed into the question's box as it
  // comes, or a command kept whole.
  bool line_started_ = false;
  bool line_is_command_ = false;
  bool line_is_skipped_ = false;
  bool skip_next_line_ = false;
  std::string command_;
  char question_[QUESTION_SIZE] = "";
  char reply_[REPLY_SIZE] = "";
};

bool write_whole(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

void TextFront::say(const std::string& line) {
  if (tty_) {
    put(line + "\n");
    return;
  }
  const std::string text = line + "\n";
  [[maybe_unused]] const bool said = write_whole(STDERR_FILENO, text.data(), text.size());
}

bool TextFront::put(const std::string& text) {
  if (output_gone_) return false;
  if (!write_whole(out_, text.data(), text.size())) output_gone_ = true;
  return !output_gone_;
}

bool TextFront::hand_on_replies() {
  if (unwritten_.empty()) return !output_gone_;
  const bool written = put(unwritten_);
  unwritten_.clear();
  return written;
}

bool TextFront::input_waiting() {
  if (pos_ < len_ || eof_) return true;
  pollfd p = {in_, POLLIN, 0};
  return poll(&p, 1, 0) > 0;
}

TextFront::Input TextFront::wait_for_input() {
  sigset_t ending, before;
  sigemptyset(&ending);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&ending, sig);
  for (;;) {
    if (pos_ < len_) return Input::READY;
    if (eof_) return Input::END;
    // The clock goes on while the program waits, and saves on its count as
    // the window's does.
    if (clock_refresh_due()) {
      clock_refreshed();
      continue;
    }
    // A signal can only come inside the wait itself, so none is missed
    // between the look at the request and the wait.
    sigprocmask(SIG_BLOCK, &ending, &before);
    if (platform_quit_requested()) {
      sigprocmask(SIG_SETMASK, &before, nullptr);
      return Input::QUIT;
    }
    const uint64_t now = platform_now_ms();
    const uint64_t due = clock_next_refresh_ms();
    const uint64_t ms = due > now ? due - now : 0;
    const timespec timeout = {static_cast<time_t>(ms / 1000),
                              static_cast<long>(ms % 1000) * 1000000};
    pollfd p = {in_, POLLIN, 0};
    const int ready = ppoll(&p, 1, &timeout, &before);
    sigprocmask(SIG_SETMASK, &before, nullptr);
    if (ready <= 0) continue;
    const ssize_t n = read(in_, buffer_, sizeof buffer_);
    if (n > 0) {
      pos_ = 0;
      len_ = static_cast<size_t>(n);
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
      // A terminal hung up or an input that cannot be read ends like the
      // end of the input.
      eof_ = true;
    }
  }
}

void TextFront::welcome_lines() {
  // The greeting's lines as the window shows them, blank lines left out.
  std::string line;
  for (const char* p = WELCOME_GREETING;; ++p) {
    if (*p == '\r' || *p == '\0') {
      char text[80];
      std::snprintf(text, sizeof text, "%s", line.c_str());
      trim_left(text);
      trim_right(text);
      if (text[0] != '\0') say(text);
      line.clear();
      if (*p == '\0') break;
    } else {
      line += *p;
    }
  }
  speak(WELCOME_SPOKEN);
  for (const Introduction& intro : INTRODUCTION) {
    say(intro.shown);
    speak(intro.spoken);
  }
  say("Commands begin with a colon; :help lists them.");
}

bool TextFront::ask() {
  const Answer answer = answer_question(question_, reply_);
  if (answer == Answer::BYE) return false;
  if (answer == Answer::NONE) return true;
  const auto now = std::chrono::steady_clock::now();
  if (unwritten_.empty()) unwritten_since_ = now;
  unwritten_ += reply_;
  unwritten_ += '\n';
  const bool spoken = win_table[SLOT_SPEAKER_BUTTON].state == 1 && reply_is_spoken(reply_);
  if (tty_ || spoken || !next_line_waiting() || now - unwritten_since_ >= REPLY_WAITS_AT_MOST) {
    if (!hand_on_replies()) return false;
  }
  if (spoken) spell_out(reply_);
  reply_[0] = '\0';
  return true;
}

// The first word of text and what follows the blanks after it.
void split_word(const std::string& text, std::string* word, std::string* rest) {
  size_t start = text.find_first_not_of(' ');
  if (start == std::string::npos) start = text.size();
  size_t end = text.find(' ', start);
  if (end == std::string::npos) end = text.size();
  *word = text.substr(start, end - start);
  const size_t after = text.find_first_not_of(' ', end);
  *rest = after == std::string::npos ? std::string() : text.substr(after);
}

bool same_name(const std::string& a, const char* b) {
  if (a.size() != std::strlen(b)) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const char c = (a[i] >= 'A' && a[i] <= 'Z') ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
    if (c != b[i]) return false;
  }
  return true;
}

bool TextFront::command(const std::string& line) {
  std::string name, rest;
  split_word(line, &name, &rest);
  if (same_name(name, "exit")) return false;
  if (same_name(name, "save")) {
    if (save_learned_files()) {
      if (tty_) say("Saved.");
    } else {
      say("The save failed: what KESTRIM learned is not all on disk.");
    }
  } else if (same_name(name, "sleep")) {
    sleep_until_next_line();
  } else if (same_name(name, "look") || same_name(name, "store")) {
    std::string word_keys, translation_keys;
    split_word(rest, &word_keys, &translation_keys);
    char word[LOOK_WORD_LIMIT + 2];
    typed_look_word(word, word_keys.c_str());
    if (word[0] == '\0') {
      say(LOOK_NO_WORD);
      return true;
    }
    char translation[TRANSLATION_LIMIT + 2];
    look_up_word(word, translation);
    if (same_name(name, "look")) {
      if (translation[0] == '\0') {
        say(LOOK_NOT_FOUND);
      } else {
        char shown[TRANSLATION_LIMIT + 2];
        trimmed_copy(shown, translation);
        say(std::string(word) + ": " + shown);
      }
      return true;
    }
    char text[TRANSLATION_LIMIT + 2];
    typed_translation(text, translation_keys.c_str());
    if (text[0] == '\0') {
      say("Nothing to keep: :store WORD TEXT");
      return true;
    }
    dict_store(text);
  } else if (same_name(name, "speaker")) {
    if (sound_switch == 1) {
      WindowRec& speaker = win_table[SLOT_SPEAKER_BUTTON];
      speaker.state = speaker.state == 1 ? 0 : 1;
      say(speaker.state == 1 ? "Speech is on." : "Speech is off.");
    } else {
      say("Speech needs kestrim-text -S.");
    }
  } else if (same_name(name, "help")) {
    for (const char* help : HELP_LINES) say(help);
  } else {
    say("No command :" + name + "; :help lists them.");
  }
  return true;
}

void TextFront::sleep_until_next_line() {
  if (tty_) say("KESTRIM sleeps; press Enter to wake it.");
  // Nothing ever ends a run early: the input is looked at between runs.
  static const std::atomic<bool> never{false};
  do {
    memory_dream(DREAM_RUN, never);
    if (clock_refresh_due()) clock_refreshed();
  } while (!platform_quit_requested() && !input_waiting());
  // The line that woke it is used up, as the key that ends SLEEP is.
  skip_next_line_ = true;
}

bool TextFront::finish_line() {
  line_started_ = false;
  if (line_is_skipped_) return true;
  if (line_is_command_) return hand_on_replies() && command(command_);
  return ask();
}

int TextFront::end_conversation() {
  hand_on_replies();
  const int sig = platform_quit_signal();
  // In a pipe nothing is said but the replies.
  if (tty_) speak(FAREWELL_SPOKEN);
  const bool saved = save_learned_files();
  if (!saved) {
    std::fprintf(stderr,
                 "kestrim-text: the save failed (the lines above say which file); what KESTRIM "
                 "learned since the last save is lost\n");
    std::fflush(stderr);
  }
  if (tty_) put(std::string("End ") + prog_name + "  program\n");
  if (tty_) speak(FAREWELL_LAST_SPOKEN);
  if (!saved) return TEXT_EXIT_SAVE_FAILED;
  return sig != 0 ? TEXT_EXIT_BY_SIGNAL + sig : TEXT_EXIT_NORMAL;
}

int TextFront::run() {
  if (tty_) welcome_lines();
  bool prompted = false;
  for (;;) {
    if (pos_ == len_ && !hand_on_replies()) break;
    if (tty_ && !line_started_ && !prompted && pos_ == len_) {
      put(PROMPT);
      prompted = true;
    }
    const Input input = wait_for_input();
    if (input == Input::QUIT || output_gone_) break;
    if (input == Input::END) {
      // A last line without its line end is a line all the same.
      if (line_started_) finish_line();
      break;
    }
    bool going_on = true;
    while (pos_ < len_ && going_on) {
      const uint8_t c = static_cast<uint8_t>(buffer_[pos_++]);
      if (!line_started_) {
        line_started_ = true;
        prompted = false;
        line_is_skipped_ = skip_next_line_;
        skip_next_line_ = false;
        line_is_command_ = c == ':';
        command_.clear();
        // Esc first: the line starts from an empty question.
        question_[0] = '\0';
        if (line_is_command_) continue;
      }
      if (c == '\n') {
        going_on = finish_line() && !platform_quit_requested() && !output_gone_;
      } else if (line_is_skipped_) {
        continue;
      } else if (line_is_command_) {
        if (command_.size() < COMMAND_LIMIT) command_ += static_cast<char>(c);
      } else {
        // A CR before the line end, like every other character no question
        // holds, is dropped here.
        type_character(question_, c, QUESTION_LIMIT, SLOT_INPUT);
      }
    }
    if (!going_on) break;
  }
  return end_conversation();
}

// Two KESTRIM on one directory would mix what each learned and undo each
// other's saves: the second ends before it reads any file.
bool claim_directory() {
  const DirectoryLock lock = dos_lock_directory(".");
  if (lock == DirectoryLock::TAKEN) return true;
  char dir[PATH_MAX];
  const char* here = getcwd(dir, sizeof dir) ? dir : "this directory";
  if (lock == DirectoryLock::UNAVAILABLE) {
    std::fprintf(stderr,
                 "kestrim-text: no lock can be taken in %s; a second KESTRIM started there is not "
                 "stopped\n",
                 here);
    return true;
  }
  std::fprintf(stderr,
               "KESTRIM is already running in %s. Only one can use the files there; this one "
               "ends.\n",
               here);
  return false;
}

}  // namespace

int run_text_front(bool speech, int input_fd, int output_fd) {
  std::memcpy(prog_name, "KESTRIM", sizeof prog_name);
  sound_switch = speech ? 1 : 0;
  // Ctrl+C, a kill, a hang-up: the conversation ends as at the end of the
  // input, and saves. A closed output reads as a failed write.
  platform_install_signal_handlers();
  if (!claim_directory()) return EXIT_ALREADY_RUNNING;
  if (sound_switch == 1) report_speech_unavailable();
  memory_op(0, MEMORY_LOAD);
  load_dictionary();
  // -S switches the SPEAKER on, as the window's main screen does.
  win_table[SLOT_SPEAKER_BUTTON].state = sound_switch;
  TextFront front(input_fd, output_fd);
  return front.run();
}
