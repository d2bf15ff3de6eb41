// Another process that holds a directory as a running KESTRIM does (an
// advisory lock on the directory itself), until it is let go.
#pragma once
#include <sys/types.h>

#include <string>

class OtherProcess {
 public:
  explicit OtherProcess(const std::string& dir);
  ~OtherProcess();
  OtherProcess(const OtherProcess&) = delete;
  OtherProcess& operator=(const OtherProcess&) = delete;
  // Whether it took the lock.
  bool holds() const { return holds_; }
  void let_go();

 private:
  pid_t pid_ = -1;
  int release_[2] = {-1, -1};
  bool holds_ = false;
};
