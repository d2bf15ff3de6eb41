// Helpers of the fault tests: a small file system of the test's own, the
// whole program's round of every command, and learned files with contents
// that a test can recognise afterwards.
#pragma once
#include <functional>
#include <string>
#include <vector>

// A tmpfs mounted on dir (created if missing) for the life of the object.
// Mounting needs the right to do so (root in most places); mounted() tells
// whether it worked, and why not.
class SmallFileSystem {
 public:
  SmallFileSystem(const std::string& dir, const std::string& options);
  ~SmallFileSystem();
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;
  bool mounted() const { return mounted_; }
  const std::string& why_not() const { return why_not_; }
  bool make_read_only();

 private:
  std::string dir_, why_not_;
  bool mounted_ = false;
};

// Writes a file of that name until the file system is full.
void fill_up(const std::string& path);
// Whether a new file can be created in dir (a read-only directory refuses).
bool can_create_in(const std::string& dir);

// The run a user makes: a key that ends the welcome, a question, F1 and X
// (the help viewer and back), F6 with a word and its translation, F3 (SAVE),
// one more question, and F7.
void script_every_command();

// A memory file and a table file as an earlier run might have left them.
std::vector<unsigned char> earlier_memory_file();
std::vector<unsigned char> earlier_table_file();

// Runs body in a child process and gives its exit code (-1 when it did not
// exit). With as_other_user, a child of the superuser first becomes nobody
// (uid and gid 65534), so that file modes stop it as they stop any user.
int in_child(const std::function<int()>& body, bool as_other_user);
constexpr unsigned kNobody = 65534;
// Gives dir and everything in it to nobody, when this process may.
void give_to_nobody(const std::string& dir);

// The names in dir, sorted, symbolic links and dot files included.
std::vector<std::string> names_in(const std::string& dir);
// The data files of a run (chip.map, help.hlp, the dictionary) copied into dir.
void copy_run_data(const std::string& dir);
