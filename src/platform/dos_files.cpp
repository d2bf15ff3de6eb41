#include "platform/dos_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
// The page's file system has no openat2; a walk there goes a part at a time.
#if __has_include(<linux/openat2.h>)
#include <linux/openat2.h>
#define KESTRIM_OPENAT2 1
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <deque>
#include <set>
#include <string>
#include <vector>

#include "common/starting_state.h"
#include "platform/console.h"
#include "platform/test_hooks.h"

namespace {

bool writes_failing = false;
// Whether a walk may take a run of directories in one call where the kernel
// has it; off only for the tests of the walk a component at a time.
bool one_call_walks = true;
bool kernel_walks_in_one_call = true;

// The names that existed in more than one case and have been told about in
// this run: each is named once, not at every open.
std::set<std::string> told_names;
// The files of other users named on standard error in this run, each once.
std::set<std::string> told_foreign;

// A descriptor closed when it goes out of scope. Closing keeps errno, so a
// failure reads as what failed, not as the close after it.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() { reset(); }
  Fd(Fd&& other) noexcept : fd_(other.release()) {}
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void reset(int fd = -1) {
    if (fd_ >= 0) {
      const int saved = errno;
      close(fd_);
      errno = saved;
    }
    fd_ = fd;
  }

 private:
  int fd_ = -1;
};

// The working directory KESTRIM holds its lock on, opened once when the lock
// is taken: every name without a directory part is looked up from it, so a
// directory put in its place later is never the one written. Then what
// carries the lock: the open directory and its picture file; -1 for each not
// held.
int run_dir_fd = -1;
int lock_dir_fd = -1;
int lock_file_fd = -1;
dev_t lock_dev = 0;
ino_t lock_ino = 0;

// The file of a run directory that carries the lock where the directory
// cannot: every run reads it and no save ever replaces it.
const char* const LOCK_FILE = "chip.map";

struct NameParts {
  std::string dir;  // "" for the current directory, else ending in '/'
  std::string base;
};

NameParts split_name(const std::string& name) {
  const size_t slash = name.rfind('/');
  if (slash == std::string::npos) return {"", name};
  return {name.substr(0, slash + 1), name.substr(slash + 1)};
}

char upper_ascii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
bool is_upper_ascii(char c) { return c >= 'A' && c <= 'Z'; }

bool same_ignoring_ascii_case(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b) {
    if (upper_ascii(*a) != upper_ascii(*b)) return false;
  }
  return *a == *b;
}

// The directory a name's own directory part names, held open: the run
// directory for a name without one. The directory part is the caller's and
// is taken as the system takes it; only what lies in it is held to the rule
// on links.
Fd open_directory_of(const NameParts& parts) {
  if (parts.dir.empty()) {
    if (run_dir_fd >= 0) return Fd(fcntl(run_dir_fd, F_DUPFD_CLOEXEC, 0));
    return Fd(open(".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  }
  const int from = parts.dir[0] == '/' || run_dir_fd < 0 ? AT_FDCWD : run_dir_fd;
  return Fd(openat(from, parts.dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
}

// A directory's entries, read through a descriptor of its own.
DIR* list_directory(int dir) {
  const int fd = openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  DIR* listing = fdopendir(fd);
  if (!listing) close(fd);
  return listing;
}

// When a file was last written; a link counts by what it points at, a
// dangling one by the link itself.
struct timespec written_at(int dir, const std::string& name) {
  struct stat st;
  if (fstatat(dir, name.c_str(), &st, 0) == 0 ||
      fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
    return st.st_mtim;
  return {0, 0};
}

bool later(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

// Every name in dir that matches base without regard to case, in byte order.
std::vector<std::string> spellings_of(int dir, const std::string& base) {
  std::vector<std::string> found;
  DIR* listing = list_directory(dir);
  if (!listing) return found;
  while (const dirent* entry = readdir(listing)) {
    if (same_ignoring_ascii_case(entry->d_name, base.c_str())) found.push_back(entry->d_name);
  }
  closedir(listing);
  std::set<std::string> sorted(found.begin(), found.end());
  return std::vector<std::string>(sorted.begin(), sorted.end());
}

// Says once per run which of several spellings of a name is the file used.
void tell_choice(const NameParts& parts, const std::vector<std::string>& spellings,
                 const std::string& chosen, const char* why) {
  const std::string path = parts.dir + chosen;
  if (!told_names.insert(path).second) return;
  std::string others;
  for (const std::string& s : spellings) {
    if (s != chosen) others += " " + s;
  }
  dos_printf("FILE %s used, %s; not used:%s\n", path.c_str(), why, others.c_str());
}

bool is_write_mode(const char* mode) {
  return std::strchr(mode, 'w') || std::strchr(mode, 'a') || std::strchr(mode, '+');
}

bool in_group(gid_t gid) {
  if (gid == getegid()) return true;
  gid_t groups[256];
  const int n = getgroups(256, groups);
  for (int i = 0; i < n; ++i) {
    if (groups[i] == gid) return true;
  }
  return false;
}

// Whether this user may read (or write) the file that was opened. The
// system has decided for everyone but the superuser, who passes its checks
// whatever the mode says: for the superuser the mode bits still decide, so a
// file made read-only is left alone by whoever runs KESTRIM.
bool may_open(const struct stat& st, bool write) {
  if (geteuid() != 0) return true;
  const mode_t owner_bit = write ? S_IWUSR : S_IRUSR;
  if (st.st_uid == 0) return (st.st_mode & owner_bit) != 0;
  if (in_group(st.st_gid)) return (st.st_mode & (owner_bit >> 3)) != 0;
  return (st.st_mode & (owner_bit >> 6)) != 0;
}

int open_flags(const char* mode) {
  const bool plus = std::strchr(mode, '+') != nullptr;
  switch (mode[0]) {
    case 'r': return plus ? O_RDWR : O_RDONLY;
    case 'w': return (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
    case 'a': return (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
    default: return -1;
  }
}

std::string user_name(uid_t uid) {
  const passwd* pw = getpwuid(uid);
  return pw && pw->pw_name ? pw->pw_name : "uid " + std::to_string(uid);
}

// Says once per run, on standard error, why a file is left alone: the
// "FILE ... not found" of the program's own lines would not tell why.
void tell_once(const std::string& path, const std::string& why) {
  if (!told_foreign.insert(path).second) return;
  std::fprintf(stderr, "kestrim: %s %s; it is left alone\n", path.c_str(), why.c_str());
  std::fflush(stderr);
}

// A link of someone else's that KESTRIM followed: whose it is, so that the
// file it leads to can be held to that. A link of the user's own or of the
// superuser's steers nothing.
struct Steer {
  bool steered = false;
  uid_t by = 0;
};

// Where a name leads: the directory its file lies in, held open, and the
// file's name there (the file itself may not exist yet).
struct Place {
  Fd dir;
  std::string leaf;
  std::string asked;  // the name asked for, for what is said about it
  std::string path;   // the way taken, as text: a directory part ending in '/', or ""
  Steer steer;
  std::string shown() const { return path + leaf; }
};

void tell_left_alone(const Place& p, uid_t owner) {
  const std::string whose = "a file of another user (" + user_name(owner) + ")";
  if (p.shown() == p.asked)
    tell_once(p.asked, "is " + whose);
  else
    tell_once(p.asked, "is a link to " + p.shown() + ", " + whose);
}

// The rule on links, in one place. A link of the user's own or of the
// superuser's is followed, and the file's mode decides the rest. A link of
// the owner of the directory it lies in, someone else, leads only to a file
// of that same owner's (who could write it anyway) or, for reading and for
// anyone but the superuser, to one of the superuser's (a shared help file).
// So no one steers the user into a file of the user's own, of a third
// user's, or the superuser into one of its own. Any other link is not
// followed at all.
bool link_owner_trusted(uid_t owner) { return owner == geteuid() || owner == 0; }

bool steer_allows(const Steer& steer, uid_t file_owner, bool write) {
  if (!steer.steered) return true;
  return file_owner == steer.by || (!write && geteuid() != 0 && file_owner == 0);
}

void tell_steered(const Place& p, uid_t file_owner, bool exists, bool write) {
  const std::string whose =
      "is a link of " + user_name(p.steer.by) + " (the directory's owner) to " + p.shown();
  if (!exists)
    tell_once(p.asked, whose + ", which is not there and would be yours");
  else if (file_owner == 0 && write && geteuid() != 0)
    tell_once(p.asked, whose + ", a file of root, followed only for reading");
  else
    tell_once(p.asked,
              whose + ", a file of " + (file_owner == geteuid() ? "yours" : user_name(file_owner)));
}

std::deque<std::string> parts_of(const std::string& text) {
  std::deque<std::string> parts;
  size_t at = 0;
  while (at <= text.size()) {
    const size_t slash = std::min(text.find('/', at), text.size());
    if (slash > at) parts.push_back(text.substr(at, slash - at));
    at = slash + 1;
  }
  return parts;
}

constexpr int MOST_LINKS = 40;

// A run of directories opened in one call, where the kernel has openat2:
// none of them may be a link, and then nothing on the way needs a look.
Fd open_directories_at_once(int dir, const std::string& way) {
  if (!one_call_walks || !kernel_walks_in_one_call) return Fd();
#ifdef KESTRIM_OPENAT2
  open_how how{};
  how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
  how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
  const long fd = syscall(SYS_openat2, dir, way.c_str(), &how, sizeof how);
  if (fd < 0 && (errno == ENOSYS || errno == EPERM)) kernel_walks_in_one_call = false;
  return Fd(static_cast<int>(fd));
#else
  (void)dir;
  (void)way;
  kernel_walks_in_one_call = false;
  return Fd();
#endif
}

enum class LinkRead { TEXT, GONE, REFUSED };

// Reads the link under name in p's directory, once it is seen to be one that
// may be followed. GONE when it is no link any more.
LinkRead read_link(Place& p, const std::string& name, std::string* text) {
  const Fd link(openat(p.dir.get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
  struct stat st;
  if (!link || fstat(link.get(), &st) != 0) return LinkRead::REFUSED;
  if (!S_ISLNK(st.st_mode)) return LinkRead::GONE;
  if (!link_owner_trusted(st.st_uid)) {
    struct stat dir_st;
    const bool of_the_owner = fstat(p.dir.get(), &dir_st) == 0 && dir_st.st_uid == st.st_uid;
    if (!of_the_owner || (p.steer.steered && p.steer.by != st.st_uid)) {
      tell_once(p.asked, "is a link of " + user_name(st.st_uid) +
                             ", neither yours nor the owner's of the directory it is in");
      errno = EACCES;
      return LinkRead::REFUSED;
    }
    p.steer = {true, st.st_uid};
  }
  char target[PATH_MAX];
  const ssize_t n = readlinkat(link.get(), "", target, sizeof target - 1);
  if (n <= 0) return LinkRead::REFUSED;
  text->assign(target, static_cast<size_t>(n));
  return LinkRead::TEXT;
}

// Walks to the file p's name leads to, a component at a time, each opened
// without following a link; a link on the way is held to the rule and its
// text put in its place, relative to the directory the link lies in. What
// is held at the end is that directory itself, so no directory swapped for
// a link later changes where the file is opened, made or renamed.
bool walk(Place& p, std::deque<std::string> rest) {
  int links = 0;
  while (!rest.empty()) {
    const std::string name = rest.front();
    rest.pop_front();
    if (name == "." && !rest.empty()) continue;
    if (rest.size() >= 2) {
      // The directories up to the last part, in one call where none is a link.
      std::string way = name;
      for (size_t i = 0; i + 1 < rest.size(); ++i) way += "/" + rest[i];
      if (Fd at_once = open_directories_at_once(p.dir.get(), way)) {
        p.dir = std::move(at_once);
        p.path += way + "/";
        rest.erase(rest.begin(), rest.end() - 1);
        continue;
      }
    }
    const bool last = rest.empty();
    struct stat st;
    if (fstatat(p.dir.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (!last || errno != ENOENT) return false;
      p.leaf = name;
      return true;
    }
    if (S_ISLNK(st.st_mode)) {
      if (++links > MOST_LINKS) {
        errno = ELOOP;
        return false;
      }
      std::string text;
      const LinkRead got = read_link(p, name, &text);
      if (got == LinkRead::REFUSED) return false;
      if (got == LinkRead::GONE) {
        rest.push_front(name);
        continue;
      }
      if (text[0] == '/') {
        p.dir = Fd(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
        p.path = "/";
        if (!p.dir) return false;
      }
      std::deque<std::string> more = parts_of(text);
      if (more.empty()) more.push_back(".");
      rest.insert(rest.begin(), more.begin(), more.end());
      continue;
    }
    if (last) {
      if (name == ".") {
        errno = EISDIR;
        return false;
      }
      p.leaf = name;
      return true;
    }
    Fd next(openat(p.dir.get(), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!next) {
      // Made a link since the look: looked at again, as a link now.
      if ((errno == ENOTDIR || errno == ELOOP) && ++links <= MOST_LINKS) {
        rest.push_front(name);
        continue;
      }
      return false;
    }
    p.dir = std::move(next);
    p.path += name + "/";
  }
  errno = ENOENT;
  return false;
}

// Finds the place of a name, its links followed by the rule.
bool find_place(const std::string& asked, Place* p) {
  const NameParts parts = split_name(asked);
  p->asked = asked;
  p->path = parts.dir;
  p->dir = open_directory_of(parts);
  if (!p->dir) return false;
  if (parts.base.empty()) {
    errno = EISDIR;
    return false;
  }
  return walk(*p, {parts.base});
}

// The place of a name itself, never followed: for what is made afresh or
// removed under it.
bool name_place(const std::string& asked, Place* p) {
  const NameParts parts = split_name(asked);
  p->asked = asked;
  p->path = parts.dir;
  p->leaf = parts.base;
  p->dir = open_directory_of(parts);
  if (parts.base.empty() || parts.base == "." || parts.base == "..") {
    errno = EISDIR;
    return false;
  }
  return static_cast<bool>(p->dir);
}

// The rule held on the file that was opened, whatever its name leads to by
// now: a plain file, one the links that led to it may lead to, and one this
// user may read or write.
bool held_to_rule(int fd, const Place& p, bool for_read, bool for_write, struct stat* st) {
  if (fstat(fd, st) != 0 || !S_ISREG(st->st_mode)) {
    errno = ENXIO;
    return false;
  }
  if (!steer_allows(p.steer, st->st_uid, for_write)) {
    tell_steered(p, st->st_uid, true, for_write);
    errno = EACCES;
    return false;
  }
  if ((for_read && !may_open(*st, false)) || (for_write && !may_open(*st, true))) {
    if (st->st_uid != geteuid()) tell_left_alone(p, st->st_uid);
    errno = EACCES;
    return false;
  }
  return true;
}

// Opens a data file at its place without ever waiting on it: a FIFO, a
// device or a directory under a data file's name is a file that cannot be
// opened, and so is a file whose mode forbids what the open asks. A file
// that does not exist is made only where no one else's link leads: it would
// be the user's own.
int open_at_place(const Place& p, int flags) {
  const int access = flags & O_ACCMODE;
  const bool for_read = access != O_WRONLY, for_write = access != O_RDONLY;
  struct stat seen;
  const bool exists = fstatat(p.dir.get(), p.leaf.c_str(), &seen, AT_SYMLINK_NOFOLLOW) == 0;
  if (exists) {
    if (!S_ISREG(seen.st_mode)) {
      errno = S_ISDIR(seen.st_mode) ? EISDIR : S_ISLNK(seen.st_mode) ? ELOOP : ENXIO;
      return -1;
    }
    flags &= ~O_CREAT;
  } else if (errno != ENOENT || !(flags & O_CREAT)) {
    return -1;
  } else if (p.steer.steered) {
    tell_steered(p, 0, false, for_write);
    errno = EACCES;
    return -1;
  }
  // Cut only once the file is seen to be one that may be written.
  Fd fd(openat(p.dir.get(), p.leaf.c_str(),
               (flags & ~O_TRUNC) | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (!fd) {
    if (errno == EACCES && exists && seen.st_uid != geteuid()) tell_left_alone(p, seen.st_uid);
    return -1;
  }
  struct stat st;
  if (!held_to_rule(fd.get(), p, for_read, for_write, &st)) return -1;
  if ((flags & O_TRUNC) && ftruncate(fd.get(), 0) != 0) return -1;
  fcntl(fd.get(), F_SETFL, fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
  return fd.release();
}

int open_regular_file(const std::string& asked, int flags) {
  Place p;
  if (!find_place(asked, &p)) return -1;
  return open_at_place(p, flags);
}

// What a directory entry is that KESTRIM may remove: a plain file or a link
// of the user's own. Another user's is named on standard error once.
bool removable(const Place& p, const struct stat& st) {
  if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) return false;
  if (st.st_uid == geteuid()) return true;
  if (S_ISLNK(st.st_mode))
    tell_once(p.asked, "is a link of another user (" + user_name(st.st_uid) + ")");
  else
    tell_left_alone(p, st.st_uid);
  return false;
}

// A stream over a real file whose writes fail as on a full disk.
ssize_t full_disk_read(void* cookie, char* buf, size_t size) {
  return static_cast<ssize_t>(std::fread(buf, 1, size, static_cast<FILE*>(cookie)));
}
ssize_t full_disk_write(void*, const char*, size_t) {
  errno = ENOSPC;
  return 0;
}
int full_disk_seek(void* cookie, off64_t* offset, int whence) {
  FILE* f = static_cast<FILE*>(cookie);
  if (fseeko(f, static_cast<off_t>(*offset), whence) != 0) return -1;
  *offset = ftello(f);
  return 0;
}
int full_disk_close(void* cookie) { return std::fclose(static_cast<FILE*>(cookie)); }

FILE* full_disk_stream(FILE* real, const char* mode) {
  if (!real) return nullptr;
  const cookie_io_functions_t io = {full_disk_read, full_disk_write, full_disk_seek,
                                    full_disk_close};
  FILE* f = fopencookie(real, mode, io);
  if (!f) std::fclose(real);
  return f;
}

bool write_all(int fd, const void* data, size_t length) {
  const char* p = static_cast<const char*>(data);
  while (length > 0) {
    const ssize_t n = write(fd, p, length);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    length -= static_cast<size_t>(n);
  }
  return true;
}

void sync_directory(int dir) {
  const Fd fd(openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd) fsync(fd.get());
}

// A save that was killed before its rename leaves its temporary copy behind.
// Such a copy is never taken for the real file; the next save of the same
// file removes the ones old enough that no save can still be writing them.
constexpr time_t STALE_TEMPORARY_SECONDS = 60;

// What a save's temporary copy carries after the file's own name, before
// the six characters that make it unique: no file of the user's is named so,
// and only files named so are ever removed.
const char* const TEMPORARY_MARK = ".kestrim-save-";
constexpr size_t UNIQUE_LENGTH = 6;

// How the names of a file's temporaries begin: a dot, the file's own name
// and the mark. The file's name is cut where a longer one would make the
// temporary's name longer than a directory takes, so that a file of the
// longest name there is can still be saved.
std::string temporary_prefix(const std::string& leaf) {
  const size_t room = NAME_MAX - 1 - std::strlen(TEMPORARY_MARK) - UNIQUE_LENGTH;
  return "." + leaf.substr(0, room) + TEMPORARY_MARK;
}

void remove_stale_temporaries(const Place& p, const std::string& keep) {
  const std::string prefix = temporary_prefix(p.leaf);
  DIR* listing = list_directory(p.dir.get());
  if (!listing) return;
  const time_t now = time(nullptr);
  while (const dirent* entry = readdir(listing)) {
    const std::string name = entry->d_name;
    if (name.size() != prefix.size() + UNIQUE_LENGTH || name.compare(0, prefix.size(), prefix) != 0)
      continue;
    struct stat st;
    // Only a plain file of the user's own: another's is no save of this user.
    if (name == keep || fstatat(p.dir.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(st.st_mode) || st.st_uid != geteuid())
      continue;
    if (now - st.st_mtime >= STALE_TEMPORARY_SECONDS) unlinkat(p.dir.get(), name.c_str(), 0);
  }
  closedir(listing);
}

mode_t new_file_mode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// Letters or digits that make a temporary's name unique.
std::string unique_part() {
  static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char random[UNIQUE_LENGTH];
#ifdef __EMSCRIPTEN__
  // The page has the browser's random numbers, and no getrandom.
  const bool got = getentropy(random, sizeof random) == 0;
#else
  const bool got =
      getrandom(random, sizeof random, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof random);
#endif
  if (!got) {
    static unsigned long counter = 0;
    unsigned long mix = static_cast<unsigned long>(time(nullptr)) * 2654435761u ^
                        static_cast<unsigned long>(getpid()) << 16 ^ ++counter * 40503u;
    for (unsigned char& c : random) {
      c = static_cast<unsigned char>(mix);
      mix = mix * 6364136223846793005ul + 1442695040888963407ul;
    }
  }
  std::string part;
  for (const unsigned char c : random) part += letters[c % (sizeof letters - 1)];
  return part;
}

// Makes a new temporary in the place's directory, its name into *name.
int make_temporary(const Place& p, std::string* name) {
  for (int tries = 0; tries < 100; ++tries) {
    *name = temporary_prefix(p.leaf) + unique_part();
    const int fd = openat(p.dir.get(), name->c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// For a directory that takes no new files: the new bytes are written over the
// old ones and the file cut to their length. Not one step like the rename,
// but the only way such a directory gets a save at all.
bool write_in_place(const Place& p, const void* data, size_t length) {
  const int fd = open_at_place(p, O_WRONLY);
  if (fd < 0) return false;
  bool ok = !writes_failing && write_all(fd, data, length) &&
            ftruncate(fd, static_cast<off_t>(length)) == 0 && fsync(fd) == 0;
  if (close(fd) != 0) ok = false;
  return ok;
}

}  // namespace

std::string dos_resolve(const char* name) {
  if (!name || !*name) return std::string();
  const std::string asked(name);
  const NameParts parts = split_name(asked);
  if (parts.base.empty()) return asked;
  const Fd dir = open_directory_of(parts);
  if (!dir) return asked;
  const std::vector<std::string> spellings = spellings_of(dir.get(), parts.base);
  if (spellings.empty()) return asked;
  if (spellings.size() == 1) return parts.dir + spellings[0];
  // Of several names that differ only in case, the one written last is the
  // file: what was copied in or saved most recently. Equal times go to the
  // first in byte order, so the choice never depends on the directory's order.
  std::string chosen = spellings[0];
  struct timespec newest = written_at(dir.get(), chosen);
  for (size_t i = 1; i < spellings.size(); ++i) {
    const struct timespec t = written_at(dir.get(), spellings[i]);
    if (later(t, newest)) {
      newest = t;
      chosen = spellings[i];
    }
  }
  tell_choice(parts, spellings, chosen, "the most recently written");
  return parts.dir + chosen;
}

std::string dos_resolve_paired(const char* name, const std::string& partner) {
  if (!name || !*name) return std::string();
  const NameParts parts = split_name(name);
  const NameParts other = split_name(partner);
  const Fd dir = open_directory_of(parts);
  const std::vector<std::string> spellings =
      dir ? spellings_of(dir.get(), parts.base) : std::vector<std::string>();
  if (spellings.size() > 1 && parts.base.size() == other.base.size()) {
    // The name spelled letter for letter in the case of its partner's.
    std::string paired = parts.base;
    for (size_t i = 0; i < paired.size(); ++i) {
      const char c = upper_ascii(paired[i]);
      paired[i] = is_upper_ascii(other.base[i]) || !is_upper_ascii(c)
                      ? c
                      : static_cast<char>(c - 'A' + 'a');
    }
    for (const std::string& s : spellings) {
      if (s != paired) continue;
      tell_choice(parts, spellings, s, ("the one that goes with " + partner).c_str());
      return parts.dir + s;
    }
  }
  return dos_resolve(name);
}

FILE* dos_fopen(const char* name, const char* mode) {
  if (!name || !mode) return nullptr;
  return dos_fopen_as_named(dos_resolve(name), mode);
}

FILE* dos_fopen_as_named(const std::string& path, const char* mode) {
  if (path.empty() || !mode) return nullptr;
  const int flags = open_flags(mode);
  if (flags < 0) return nullptr;
  const int fd = open_regular_file(path, flags);
  if (fd < 0) return nullptr;
  FILE* f = fdopen(fd, mode);
  if (!f) {
    close(fd);
    return nullptr;
  }
  if (writes_failing && is_write_mode(mode)) return full_disk_stream(f, mode);
  return f;
}

bool dos_remove(const char* name) {
  if (!name) return false;
  Place p;
  struct stat st;
  if (!name_place(dos_resolve(name), &p) ||
      fstatat(p.dir.get(), p.leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !removable(p, st))
    return false;
  return unlinkat(p.dir.get(), p.leaf.c_str(), 0) == 0;
}

bool dos_exists(const char* name) {
  if (!name) return false;
  Place p;
  struct stat st;
  return name_place(dos_resolve(name), &p) &&
         fstatat(p.dir.get(), p.leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

long dos_file_length(FILE* f) {
  if (!f) return -1;
  // Only a regular file has a length; anything else has its end wherever its
  // file system puts it, often at the largest offset there is.
  struct stat st;
  const int fd = fileno(f);
  if (fd >= 0 && fstat(fd, &st) == 0 && !S_ISREG(st.st_mode)) return -1;
  const long here = std::ftell(f);
  if (here < 0 || std::fseek(f, 0, SEEK_END) != 0) return -1;
  const long length = std::ftell(f);
  std::fseek(f, here, SEEK_SET);
  return length;
}

bool dos_replace_file(const char* name, const void* data, size_t length) {
  if (!name || (!data && length > 0)) return false;
  // A link is followed: the file it points at is the one replaced, in its
  // own directory, held open from here on, and the link stays as the user
  // made it.
  Place place;
  if (!find_place(dos_resolve(name), &place)) return false;
  struct stat old_st;
  bool exists = fstatat(place.dir.get(), place.leaf.c_str(), &old_st, AT_SYMLINK_NOFOLLOW) == 0;
  if (!exists && errno != ENOENT) return false;
  if (exists) {
    // A file this user could not open for writing is never replaced, and
    // neither is anything that is not a plain file: it is held to that on
    // the file itself, opened.
    if (!S_ISREG(old_st.st_mode)) return false;
    const int fd = open_at_place(place, O_WRONLY);
    if (fd < 0) return false;
    exists = fstat(fd, &old_st) == 0;
    close(fd);
    if (!exists) return false;
  } else if (place.steer.steered) {
    tell_steered(place, 0, false, true);
    return false;
  }
  // A file the directory's owner's link leads to stays that owner's: a new
  // file renamed over it would be the user's, and that link would not lead
  // to it again. Only the superuser can give a new file to its owner.
  if (exists && place.steer.steered && old_st.st_uid != geteuid() && geteuid() != 0)
    return write_in_place(place, data, length);

  std::string temp;
  Fd fd(make_temporary(place, &temp));
  if (!fd) {
    const bool no_new_files = errno == EACCES || errno == EPERM;
    return exists && no_new_files && write_in_place(place, data, length);
  }
  const mode_t mode = exists ? (old_st.st_mode & 07777) : new_file_mode();
  // The superuser's save keeps the file its owner's.
  if (exists && geteuid() == 0 && fchown(fd.get(), old_st.st_uid, old_st.st_gid) != 0) {
    // It stays the superuser's then; its bytes matter more.
  }
  bool ok = !writes_failing && fchmod(fd.get(), mode) == 0 && write_all(fd.get(), data, length) &&
            fsync(fd.get()) == 0;
  if (close(fd.release()) != 0) ok = false;
  if (ok && renameat(place.dir.get(), temp.c_str(), place.dir.get(), place.leaf.c_str()) != 0)
    ok = false;
  if (!ok) {
    unlinkat(place.dir.get(), temp.c_str(), 0);
    return false;
  }
  sync_directory(place.dir.get());
  remove_stale_temporaries(place, temp);
  return true;
}

FILE* dos_create_fresh(const char* name) {
  if (!name || !*name) return nullptr;
  Place p;
  if (!name_place(dos_resolve(name), &p)) return nullptr;
  struct stat st;
  if (fstatat(p.dir.get(), p.leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    if (!removable(p, st) || unlinkat(p.dir.get(), p.leaf.c_str(), 0) != 0) return nullptr;
  }
  // Whatever appears under the name between the removal and here makes the
  // creation fail rather than be written through.
  const int fd = openat(p.dir.get(), p.leaf.c_str(),
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  FILE* f = fdopen(fd, "wb");
  if (!f) {
    close(fd);
    return nullptr;
  }
  if (writes_failing) return full_disk_stream(f, "wb");
  return f;
}

namespace {

// Takes the lock on fd for good; BUSY when another process holds it, and
// TAKEN or UNAVAILABLE for the file system's say.
DirectoryLock lock_on(int fd, int* held) {
  if (fd < 0) return DirectoryLock::UNAVAILABLE;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const bool busy = errno == EWOULDBLOCK;
    close(fd);
    return busy ? DirectoryLock::BUSY : DirectoryLock::UNAVAILABLE;
  }
  *held = fd;
  return DirectoryLock::TAKEN;
}

// The directory's own picture file, never one a link leads to: a picture
// shared by many run directories would make them all one.
int open_lock_file(int dir) {
  std::string name = LOCK_FILE;
  const std::vector<std::string> spellings = spellings_of(dir, LOCK_FILE);
  if (!spellings.empty()) {
    struct timespec newest = written_at(dir, name = spellings[0]);
    for (const std::string& s : spellings) {
      if (later(written_at(dir, s), newest)) newest = written_at(dir, name = s);
    }
  }
  const int fd = openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  struct stat st;
  if (fd >= 0 && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

DirectoryLock dos_lock_directory(const char* dir) {
  const char* path = dir && *dir ? dir : ".";
  // Held open from here on: the directory that was locked is the one its
  // files are read from and saved into, whatever takes its name later.
  Fd opened(open(path, O_PATH | O_DIRECTORY | O_CLOEXEC));
  struct stat st;
  if (!opened || fstat(opened.get(), &st) != 0) return DirectoryLock::UNAVAILABLE;
  // The directory locked before, if it is still there (a removed one's number
  // may be given to a new directory), keeps what it holds.
  struct stat held;
  if (run_dir_fd < 0 || st.st_dev != lock_dev || st.st_ino != lock_ino ||
      (lock_dir_fd >= 0 && (fstat(lock_dir_fd, &held) != 0 || held.st_nlink == 0))) {
    dos_unlock_directory();
    lock_dev = st.st_dev;
    lock_ino = st.st_ino;
    run_dir_fd = opened.release();
  }
  // Both the directory and its picture carry the lock, each where it can: a
  // directory this user may not list (mode 711) cannot be opened for a lock,
  // and a directory's first start has no picture yet. A second KESTRIM meets
  // the first on whichever the first could take.
  DirectoryLock on_dir = lock_dir_fd >= 0 ? DirectoryLock::TAKEN : DirectoryLock::UNAVAILABLE;
  if (lock_dir_fd < 0) {
    on_dir = lock_on(openat(run_dir_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC), &lock_dir_fd);
    if (on_dir == DirectoryLock::BUSY) {
      dos_unlock_directory();
      return DirectoryLock::BUSY;
    }
  }
  DirectoryLock on_file = lock_file_fd >= 0 ? DirectoryLock::TAKEN : DirectoryLock::UNAVAILABLE;
  if (lock_file_fd < 0) {
    on_file = lock_on(open_lock_file(run_dir_fd), &lock_file_fd);
    if (on_file == DirectoryLock::BUSY) {
      dos_unlock_directory();
      return DirectoryLock::BUSY;
    }
  }
  return on_dir == DirectoryLock::TAKEN || on_file == DirectoryLock::TAKEN
             ? DirectoryLock::TAKEN
             : DirectoryLock::UNAVAILABLE;
}

void dos_unlock_directory() {
  for (int* fd : {&run_dir_fd, &lock_dir_fd, &lock_file_fd}) {
    if (*fd < 0) continue;
    close(*fd);
    *fd = -1;
  }
}

void dos_files_reset() {
  writes_failing = false;
  one_call_walks = true;
  told_names.clear();
  told_foreign.clear();
  dos_unlock_directory();
}

namespace {
const StartingState dos_files_start(dos_files_reset);
}  // namespace

void dos_files_fail_writes(bool fail) { writes_failing = fail; }
void dos_files_walk_one_part_at_a_time(bool on) { one_call_walks = !on; }
