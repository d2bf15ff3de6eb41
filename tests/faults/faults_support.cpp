/*
 * Sets up what the fault tests run against: a tmpfs mounted with the caller's options, a file
 * grown until nothing more fits, a body run as another user, and known files and key presses for a
 * whole run. Where the process lacks the rights, nothing throws: a failed mount leaves its reason
 * in why_not_, and without root the change of user is skipped.
 */
#include "faults/faults_support.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "common/key_codes.h"
#include "platform/backend/headless/headless.h"
#include "support/other_user.h"
#include "support/test_env.h"

namespace fs = std::filesystem;

SmallFileSystem::SmallFileSystem(const std::string& dir, const std::string& options) : dir_(dir) {
  std::error_code ec;
  fs::create_directories(dir_, ec);
  // In a mount namespace of the test process's own, the mount is seen by
  // nobody else and goes away with the process, even one that crashes.
  static const bool private_mounts =
      unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
  if (!private_mounts) {
    why_not_ = std::string("mounting a tmpfs is not permitted here: ") + std::strerror(errno);
  } else if (mount("kestrim-test", dir_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) ==
             0) {
    mounted_ = true;
  } else {
    why_not_ = std::string("mounting a tmpfs failed: ") + std::strerror(errno);
  }
}

SmallFileSystem::~SmallFileSystem() {
  if (!mounted_) return;
  // The test may still stand in it.
  std::error_code ec;
  if (fs::current_path(ec).string().rfind(dir_, 0) == 0)
    fs::current_path(fs::path(dir_).parent_path(), ec);
  // MNT_DETACH takes the mount out of the tree even while descriptors in it are open; a plain
  // unmount would fail as busy.
  umount2(dir_.c_str(), MNT_DETACH);
}

bool SmallFileSystem::make_read_only() {
  return mounted_ && mount(nullptr, dir_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

void fill_up(const std::string& path) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  char block[4096];
  std::memset(block, 'f', sizeof block);
  // Each failed write halves the piece, 4096, 2048 and so on to 1, and the thirteenth failure
  // makes size 0 and ends the loop. A short write counts as success and is tried again at the same
  // size.
  for (size_t size = sizeof block; size > 0;) {
    if (write(fd, block, size) < 0) size /= 2;  // the last pages take smaller pieces
  }
  close(fd);
}

// Really creates a file, since root passes permission checks that mode bits suggest would fail.
// With O_EXCL a leftover probe also gives false.
bool can_create_in(const std::string& dir) {
  const std::string probe = dir + "/.kestrim-probe";
  const int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  close(fd);
  unlink(probe.c_str());
  return true;
}

void script_every_command() {
  headless::keys("1");  // ends the welcome and is typed nowhere
  headless::keys("HELLO THERE\r");
  headless::ext_key(scan::F1);
  headless::keys("X");
  headless::ext_key(scan::F6);
  headless::keys("CAT\r");
  headless::keys("a pet\r");
  headless::ext_key(scan::F3);
  headless::key(KEY_ESC);
  headless::keys("WHO ARE YOU\r");
  // Has to stay last, as F7 ends the program and later keys would remain in the script.
  headless::ext_key(scan::F7);
}

std::vector<unsigned char> earlier_memory_file() {
  std::vector<unsigned char> bytes = {'K', 'E', 'S', 'T', 'R', 'I', 'M'};
  for (int i = 0; i < 32768; ++i) bytes.push_back(static_cast<unsigned char>(i * 73 + 5));
  return bytes;
}

std::vector<unsigned char> earlier_table_file() {
  // The last two bytes are the table's length, low byte first: 3 + 1 * 256 = 259, the count the
  // loop appends.
  std::vector<unsigned char> bytes = {0, 0, 0, 0, 0, 0x03, 0x01};
  for (int i = 0; i < 259; ++i) bytes.push_back(static_cast<unsigned char>('A' + i % 26));
  return bytes;
}

int in_child(const std::function<int()>& body, bool as_other_user) {
  return as_user(as_other_user && geteuid() == 0 ? kNobody : geteuid(), body);
}

// The directory is changed separately because the iterator yields only what is inside it; lchown
// changes a symbolic link itself, not its target.
void give_to_nobody(const std::string& dir) {
  if (geteuid() != 0) return;
  std::error_code ec;
  lchown(dir.c_str(), kNobody, kNobody);
  for (const auto& entry : fs::recursive_directory_iterator(dir, ec))
    lchown(entry.path().c_str(), kNobody, kNobody);
}

std::vector<std::string> names_in(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec))
    names.push_back(entry.path().filename());
  // Directory order is unspecified, so sorting lets callers compare lists.
  std::sort(names.begin(), names.end());
  return names;
}

void copy_run_data(const std::string& dir) {
  for (const char* name : {"chip.map", "help.hlp", "kestrim.ind", "kestrim.dat"})
    fs::copy_file(fs::path(data_dir()) / name, fs::path(dir) / name,
                  fs::copy_options::overwrite_existing);
}
