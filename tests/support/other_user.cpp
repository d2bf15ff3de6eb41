/*
 * Forks a child that takes on another user's ids, runs a callable there and hands its result back
 * as an exit status. The reachability check runs access() in such a child, one per path, so the
 * kernel itself answers for that user. The shared copies are made by the calling process, before
 * any change of user.
 */
#include "support/other_user.h"

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;

int as_user(uid_t uid, const std::function<int()>& body) {
  // Text still buffered at the fork would be printed twice, once by each process.
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    // Groups and gid go before the uid: once root is given up they can no longer be changed.
    if (uid != geteuid() && (setgroups(0, nullptr) != 0 || setresgid(uid, uid, uid) != 0 ||
                             setresuid(uid, uid, uid) != 0))
      _exit(125);
    // Stays 124 when body throws.
    int code = 124;
    try {
      code = body();
    } catch (...) {
    }
    std::fflush(stdout);
    std::fflush(stderr);
    // Leaves without running the exit handlers and static destructors inherited from the parent.
    _exit(code);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

SharedCopies::SharedCopies(const std::vector<std::string>& files) {
  char pattern[] = "/tmp/kestrim-shared-XXXXXX";
  if (!mkdtemp(pattern)) throw std::runtime_error("cannot make a shared directory");
  path_ = pattern;
  // mkdtemp makes the directory 0700, which would keep other users out.
  chmod(path_.c_str(), 0755);
  for (const std::string& from : files) {
    const fs::path to = fs::path(path_) / fs::path(from).filename();
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    struct stat st;
    const bool runs = stat(from.c_str(), &st) == 0 && (st.st_mode & S_IXUSR);
    chmod(to.c_str(), runs ? 0755 : 0644);
  }
}

SharedCopies::~SharedCopies() {
  std::error_code ec;
  fs::remove_all(path_, ec);
}

std::string unreachable_for(uid_t uid, const std::vector<std::string>& paths) {
  for (const std::string& path : paths) {
    std::error_code ec;
    const int mode = fs::is_directory(path, ec) ? X_OK : R_OK;
    if (as_user(uid, [&] { return access(path.c_str(), mode) == 0 ? 0 : 1; }) != 0)
      return "uid " + std::to_string(uid) + " cannot reach " + path +
             " (a directory on the way is closed to other users)";
  }
  return {};
}
