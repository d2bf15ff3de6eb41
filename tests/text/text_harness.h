// Runs the real kestrim-text of this build in a directory of the test's:
// through pipes (standard input, output and error kept apart) or at a
// pseudo-terminal, as a user at a terminal has it. Every wait has a time
// limit and ends as soon as what it waits for is there.
#pragma once
#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace text {

std::string program();  // build/kestrim-text

// Environment changes: a value sets the name, std::nullopt removes it.
using Env = std::vector<std::pair<std::string, std::optional<std::string>>>;

struct Options {
  std::vector<std::string> args;  // after the program's name
  Env env;
  bool tty = false;  // a pseudo-terminal for all three standard files
  // Run in the child just before the program starts (limits, signals).
  std::function<void()> before_exec;
  // A command line to run instead of the program itself (a wrapper that
  // starts it); args are then not used.
  std::vector<std::string> command;
};

class Process {
 public:
  Process(const std::string& dir, const Options& options = {});
  ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  bool write(const std::string& bytes);
  // The end of the input: the pipe closed, or Ctrl-D at the terminal.
  void close_input();
  // The reader of the program's standard output goes away.
  void close_output();
  bool signal(int sig);

  // Waits until the output (standard output, or at a terminal all it shows)
  // satisfies test; false after timeout_ms.
  bool wait_output(const std::function<bool(const std::string&)>& test, int timeout_ms = 30000);
  bool wait_output_holds(const std::string& text, int timeout_ms = 30000);
  bool wait_error_holds(const std::string& text, int timeout_ms = 30000);
  // Waits for the program to end and gives its exit status (128 + N for a
  // death by signal N); -1 when it had not ended in time (it is then killed).
  int wait_exit(int timeout_ms = 60000);

  const std::string& out() const { return out_; }
  const std::string& err() const { return err_; }

 private:
  // Reads what the program wrote, waiting up to ms for something to come.
  void pump(int ms);
  pid_t pid_ = -1;
  int in_ = -1, out_fd_ = -1, err_fd_ = -1;
  bool tty_ = false;
  bool exited_ = false;
  int status_ = -1;
  std::string out_, err_;
};

struct Result {
  int exit_code = -1;
  std::string out, err;
};
// The whole run: input written (and closed), the program's end awaited.
Result run(const std::string& dir, const std::string& input, const Options& options = {});

// The lines of text, each without its line end.
std::vector<std::string> lines(const std::string& text);
std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);

}  // namespace text
