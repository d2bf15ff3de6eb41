// Runs the scripted session of session.txt with the desktop build's program
// on the headless machine, in a run directory seeded from the build's data,
// so the browser test can compare the learned files the page takes out with
// these. With --replies it also prints each reply the program gave, one a
// line after "reply: " (among what the program itself prints), as the
// page's text of the conversation must give them.
// Usage: web_native_session SESSION DATA_DIR RUN_DIR [--replies]
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "common/key_codes.h"
#include "platform/backend/headless/headless.h"
#include "shell/shell.h"

namespace fs = std::filesystem;

namespace {

// Time enough after every step for the program to come back to its wait,
// as the browser test waits for it before the next step.
constexpr uint64_t kStepMs = 3000;

bool press(const std::string& name) {
  static const std::map<std::string, uint8_t> chars = {
      {"Enter", KEY_ENTER}, {"Escape", KEY_ESC}, {"Backspace", KEY_BACKSPACE}, {"Tab", KEY_TAB}};
  static const std::map<std::string, uint8_t> extended = {
      {"F1", scan::F1}, {"F2", scan::F2}, {"F3", scan::F3}, {"F4", scan::F4},
      {"F5", scan::F5}, {"F6", scan::F6}, {"F7", scan::F7}};
  if (auto c = chars.find(name); c != chars.end()) {
    headless::key(c->second);
  } else if (auto e = extended.find(name); e != extended.end()) {
    headless::ext_key(e->second);
  } else {
    return false;
  }
  return true;
}

bool script(const char* session) {
  std::ifstream in(session);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("type ", 0) == 0) {
      headless::keys(line.substr(5));
    } else if (line.rfind("key ", 0) == 0) {
      if (!press(line.substr(4))) {
        std::fprintf(stderr, "unknown key in %s: %s\n", session, line.c_str());
        return false;
      }
    } else {
      continue;
    }
    headless::wait_ms(kStepMs);
  }
  // Then the program is ended as a user ends it; goodbye saves once more.
  headless::ext_key(scan::F7);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const bool replies = argc == 5 && std::string(argv[4]) == "--replies";
  if (argc != 4 && !replies) {
    std::fprintf(stderr, "usage: %s SESSION DATA_DIR RUN_DIR [--replies]\n", argv[0]);
    return 2;
  }
  std::error_code ec;
  fs::create_directories(argv[3], ec);
  for (const auto& entry : fs::directory_iterator(argv[2], ec)) {
    fs::copy_file(entry.path(), fs::path(argv[3]) / entry.path().filename(),
                  fs::copy_options::overwrite_existing, ec);
  }
  if (ec || chdir(argv[3]) != 0) {
    std::fprintf(stderr, "cannot prepare %s\n", argv[3]);
    return 2;
  }
  headless::install();
  if (!script(argv[1])) return 2;
  char name[] = "KESTRIM.EXE";
  char* args[] = {name, nullptr};
  try {
    kestrim_main(1, args);
  } catch (const headless::ProgramExit& e) {
    if (replies)
      for (const headless::Shown& said : headless::shown_texts())
        if (said.kind == ShownText::REPLY) std::printf("reply: %s\n", said.text.c_str());
    return e.code == 1 ? 0 : 3;
  } catch (const headless::ScriptExhausted&) {
    std::fprintf(stderr, "the session did not end\n");
    return 3;
  }
  return 3;
}
