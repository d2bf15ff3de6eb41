// What a test that runs as another user gives that user: a process of its
// own, and copies of what it runs and reads in a directory it may reach. The
// build tree and the test directories may lie in a directory only the test's
// own user may enter (a checkout in /root, or in a mktemp -d), where the
// other user finds nothing.
#pragma once
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

// Runs body in a child process that has become uid, with gid the same number
// and no supplementary groups, and gives its exit code: -1 when it did not
// exit, 125 when the child could not become uid. uid need not have an
// account.
int as_user(uid_t uid, const std::function<int()>& body);

// Copies of files in a fresh directory under /tmp (whatever TMPDIR says)
// that every user may enter, each readable by all and executable where the
// original is; removed with the object.
class SharedCopies {
 public:
  explicit SharedCopies(const std::vector<std::string>& files);
  ~SharedCopies();
  SharedCopies(const SharedCopies&) = delete;
  SharedCopies& operator=(const SharedCopies&) = delete;
  const std::string& path() const { return path_; }
  // The copy of the file of that base name.
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Why uid cannot reach each of paths (read a file, enter a directory), as a
// test's reason to skip; empty when it can reach them all.
std::string unreachable_for(uid_t uid, const std::vector<std::string>& paths);
