/*
 * Gives a test its own current directory and a way to see how a piece of the program ended.
 * Construction makes the directory, copies the data files, enters it and installs the headless
 * machine. Destruction goes back and deletes it. Since the current directory belongs to the whole
 * process, nested objects must end in reverse order.
 */
#include "support/test_env.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "platform/backend/headless/headless.h"

namespace fs = std::filesystem;

std::string data_dir() { return KESTRIM_BUILD_DATA_DIR; }
std::string golden_dir() { return KESTRIM_GOLDEN_DIR; }
std::string golden_actual_dir() { return KESTRIM_GOLDEN_ACTUAL_DIR; }

TestDir::TestDir(bool seed_data) {
  old_cwd = fs::current_path().string();
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kestrim-test-XXXXXX";
  // mkdtemp fills in the X's in place. A throw here comes before the change of directory, so
  // nothing needs undoing.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a test directory");
  path = pattern;
  if (seed_data) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(data_dir(), ec)) {
      if (entry.is_regular_file()) {
        fs::copy_file(entry.path(), fs::path(path) / entry.path().filename());
      }
    }
  }
  // Entered only after the copying, so that a relative data directory is still found from the old
  // one.
  fs::current_path(path);
  headless::install();
}

TestDir::~TestDir() {
  std::error_code ec;
  fs::current_path(old_cwd, ec);
  // A test may have left a directory without write permission behind. A
  // link to a directory is no directory of the test's: the mode of what it
  // leads to (another test's directory, or one of the system's) stays.
  for (const auto& entry : fs::recursive_directory_iterator(path, ec)) {
    if (!entry.is_symlink(ec) && entry.is_directory(ec))
      fs::permissions(entry.path(), fs::perms::owner_all, ec);
  }
  // The walk above visits only what lies inside, so the top directory needs its own permissions
  // restored before it can be emptied.
  fs::permissions(path, fs::perms::owner_all, ec);
  fs::remove_all(path, ec);
}

std::string TestDir::file(const std::string& name) const { return path + "/" + name; }

// A file that cannot be opened reads as empty; exists() tells the two apart.
std::vector<unsigned char> TestDir::read(const std::string& name) const {
  std::ifstream in(file(name), std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in),
                                    std::istreambuf_iterator<char>());
}

void TestDir::write(const std::string& name, const std::vector<unsigned char>& bytes) const {
  std::ofstream out(file(name), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

void TestDir::write(const std::string& name, const std::string& text) const {
  std::ofstream out(file(name), std::ios::binary | std::ios::trunc);
  out << text;
}

// Looks at the entry itself without following links, so a dangling link counts as existing.
bool TestDir::exists(const std::string& name) const {
  std::error_code ec;
  return fs::symlink_status(file(name), ec).type() != fs::file_type::not_found;
}

// The headless machine reports an exit or the end of its script by throwing, which unwinds piece
// back to here. Other exceptions pass through to the test.
int run_piece(const std::function<void()>& piece) {
  try {
    piece();
  } catch (const headless::ProgramExit& exit) {
    return exit.code;
  } catch (const headless::ScriptExhausted&) {
    return kPieceScriptExhausted;
  }
  return kPieceReturned;
}
