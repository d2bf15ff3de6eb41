/*
 * Forks a child that locks the directory, reports the result through one pipe and waits on the
 * other until let_go.
 */
#include "support/other_process.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

OtherProcess::OtherProcess(const std::string& dir) {
  int ready[2];
  if (pipe(ready) != 0) return;
  if (pipe(release_) != 0) {
    close(ready[0]);
    close(ready[1]);
    return;
  }
  pid_ = fork();
  if (pid_ == 0) {
    close(ready[0]);
    // With its own copy of the write end open, the child would never see the pipe close.
    close(release_[1]);
    const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    const char held = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0 ? 'y' : 'n';
    if (write(ready[1], &held, 1) != 1) _exit(2);
    // Holds on until the test closes its end (or ends).
    char c;
    while (read(release_[0], &c, 1) > 0) {
    }
    _exit(0);
  }
  close(ready[1]);
  close(release_[0]);
  char held = 'n';
  // A child that dies unheard gives end of file, so holds_ stays false.
  holds_ = pid_ > 0 && read(ready[0], &held, 1) == 1 && held == 'y';
  close(ready[0]);
}

OtherProcess::~OtherProcess() { let_go(); }

void OtherProcess::let_go() {
  if (pid_ <= 0) return;
  close(release_[1]);
  // Waiting ensures the child has ended, and its lock with it.
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}
