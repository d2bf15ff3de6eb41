// The whole program run from a test, for the suites that link the shell.
#include <string>
#include <vector>

#include "shell/shell.h"
#include "support/test_env.h"

int run_program(const std::vector<std::string>& args) {
  std::vector<std::string> words = {"KESTRIM.EXE"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  return run_piece([&] { kestrim_main(static_cast<int>(words.size()), argv.data()); });
}
