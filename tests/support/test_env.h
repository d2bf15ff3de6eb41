// A fresh run directory for one test: a temporary directory made current,
// seeded with the data files a run needs (chip.map, help.hlp, the empty
// dictionary files) unless told otherwise, and the headless machine installed.
#pragma once
#include <functional>
#include <string>
#include <vector>

struct TestDir {
  explicit TestDir(bool seed_data = true);
  ~TestDir();
  std::string path;
  std::string old_cwd;
  std::string file(const std::string& name) const;  // path of a file in it
  std::vector<unsigned char> read(const std::string& name) const;
  void write(const std::string& name, const std::vector<unsigned char>& bytes) const;
  void write(const std::string& name, const std::string& text) const;
  bool exists(const std::string& name) const;
};

// Directory of the built data files (build/data).
std::string data_dir();
// Directory of the committed golden pictures (tests/golden).
std::string golden_dir();
// Where the pictures of golden mismatches go (in the build directory).
std::string golden_actual_dir();

// Runs a piece of the program on the headless machine and tells how it ended:
// the exit code it ended the program with, or one of the two values below.
constexpr int kPieceReturned = -1000;         // it returned without ending the program
constexpr int kPieceScriptExhausted = -1001;  // it waited for input after the script ran out
int run_piece(const std::function<void()>& piece);

// The whole program with these arguments (the program name comes first by
// itself), as run_piece tells it; only the suites that link the whole
// program have it (support/program/).
int run_program(const std::vector<std::string>& args = {});
