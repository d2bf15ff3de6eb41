#include "platform/dos_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <set>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/test_hooks.h"

namespace {

bool writes_failing = false;

// The names that existed in more than one case and have been told about in
// this run: each is named once, not at every open.
std::set<std::string> told_names;
// The files of other users named on standard error in this run, each once.
std::set<std::string> told_foreign;

// The working directory KESTRIM holds its lock on, and what carries the
// lock: the open directory and its picture file; -1 for each not held.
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

bool entry_exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// When a file was last written; a link counts by what it points at, a
// dangling one by the link itself.
struct timespec written_at(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) == 0 || lstat(path.c_str(), &st) == 0) return st.st_mtim;
  return {0, 0};
}

bool later(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

// Every name in the directory of parts that matches its base without regard
// to case, in byte order.
std::vector<std::string> spellings_of(const NameParts& parts) {
  std::vector<std::string> found;
  DIR* dir = opendir(parts.dir.empty() ? "." : parts.dir.c_str());
  if (!dir) return found;
  while (const dirent* entry = readdir(dir)) {
    if (same_ignoring_ascii_case(entry->d_name, parts.base.c_str())) found.push_back(entry->d_name);
  }
  closedir(dir);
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

// Whether this user may read (or write) the file. The system decides for
// everyone but the superuser, who passes its checks whatever the mode says:
// for the superuser the mode bits still decide, so a file made read-only is
// left alone by whoever runs KESTRIM.
bool may_open(const std::string& path, const struct stat& st, bool write) {
  if (geteuid() != 0)
    return faccessat(AT_FDCWD, path.c_str(), write ? W_OK : R_OK, AT_EACCESS) == 0;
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

// Says once per run, on standard error, that a file of another user's (or a
// link another user planted) is left alone: the "FILE ... not found" of the
// program's own lines would not tell why.
void tell_left_alone(const std::string& path, uid_t owner, const char* what) {
  if (!told_foreign.insert(path).second) return;
  const passwd* pw = getpwuid(owner);
  const std::string who = pw && pw->pw_name ? pw->pw_name : "uid " + std::to_string(owner);
  std::fprintf(stderr, "kestrim: %s is %s of another user (%s); it is left alone\n", path.c_str(),
               what, who.c_str());
  std::fflush(stderr);
}

// Whether the link at path may be followed: one of this user's own, or one
// of the owner of the directory it lies in. Any other was put there by
// someone else, and following it would let them steer what KESTRIM reads or
// overwrites.
bool link_is_trusted(const std::string& path, const struct stat& link_st) {
  if (link_st.st_uid == geteuid()) return true;
  const std::string dir = split_name(path).dir;
  struct stat dir_st;
  return stat(dir.empty() ? "." : dir.c_str(), &dir_st) == 0 && dir_st.st_uid == link_st.st_uid;
}

// The file a name stands for once its symbolic links are followed, each
// relative to the link's own directory; the name itself when it is no link.
// Empty, with errno set, for links that go round in a circle and for a link
// that must not be followed. A link of the directory's owner that is not
// this user's leads only to a file of that same owner's (whoever made the
// link could write it anyway) or, for anyone but the superuser, to one of
// this user's own (a save gives the file to the user who saves it). So no
// one steers the superuser into a file of its own or of a third user's.
std::string follow_links(const std::string& path) {
  std::string at = path;
  bool steered = false;
  uid_t steered_by = 0;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      if (!steered) return at;
      struct stat target;
      if (stat(at.c_str(), &target) == 0 &&
          (target.st_uid == steered_by || (geteuid() != 0 && target.st_uid == geteuid())))
        return at;
      tell_left_alone(path, steered_by, "a link");
      errno = EACCES;
      return std::string();
    }
    const bool own = st.st_uid == geteuid();
    if (!link_is_trusted(at, st) || (!own && steered && st.st_uid != steered_by)) {
      tell_left_alone(at, st.st_uid, "a link");
      errno = EACCES;
      return std::string();
    }
    if (!own) {
      steered = true;
      steered_by = st.st_uid;
    }
    char target[PATH_MAX];
    const ssize_t n = readlink(at.c_str(), target, sizeof target - 1);
    if (n <= 0) return at;
    const std::string to(target, static_cast<size_t>(n));
    at = to[0] == '/' ? to : split_name(at).dir + to;
  }
  errno = ELOOP;
  return std::string();
}

// Opens a data file without ever waiting on it: a FIFO, a device or a
// directory under a data file's name is a file that cannot be opened, and so
// is a file whose mode forbids what the open asks.
int open_regular_file(const std::string& asked, int flags) {
  const std::string path = follow_links(asked);
  if (path.empty()) return -1;
  const int access = flags & O_ACCMODE;
  struct stat st;
  if (stat(path.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) {
      errno = S_ISDIR(st.st_mode) ? EISDIR : ENXIO;
      return -1;
    }
    if ((access != O_WRONLY && !may_open(path, st, false)) ||
        (access != O_RDONLY && !may_open(path, st, true))) {
      if (st.st_uid != geteuid()) tell_left_alone(path, st.st_uid, "a file");
      errno = EACCES;
      return -1;
    }
  }
  // The links are followed already; one put under the name since is not.
  const int fd = open(path.c_str(), flags | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return -1;
  // Whatever took the name since the look above is checked again.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    errno = ENXIO;
    return -1;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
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

void sync_directory(const std::string& dir) {
  const int fd = open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// A save that was killed before its rename leaves its temporary copy behind.
// Such a copy is never taken for the real file; the next save of the same
// file removes the ones old enough that no save can still be writing them.
constexpr time_t STALE_TEMPORARY_SECONDS = 60;

// What a save's temporary copy carries after the file's own name, before
// the six characters that make it unique: no file of the user's is named so,
// and only files named so are ever removed.
const char* const TEMPORARY_MARK = ".kestrim-save-";

void remove_stale_temporaries(const NameParts& parts, const std::string& keep) {
  const std::string prefix = "." + parts.base + TEMPORARY_MARK;
  DIR* dir = opendir(parts.dir.empty() ? "." : parts.dir.c_str());
  if (!dir) return;
  const time_t now = time(nullptr);
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string path = parts.dir + name;
    struct stat st;
    if (path == keep || lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (now - st.st_mtime >= STALE_TEMPORARY_SECONDS) unlink(path.c_str());
  }
  closedir(dir);
}

mode_t new_file_mode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// For a directory that takes no new files: the new bytes are written over the
// old ones and the file cut to their length. Not one step like the rename,
// but the only way such a directory gets a save at all.
bool write_in_place(const std::string& path, const void* data, size_t length) {
  const int fd = open_regular_file(path, O_WRONLY);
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
  const std::vector<std::string> spellings = spellings_of(parts);
  if (spellings.empty()) return asked;
  if (spellings.size() == 1) return parts.dir + spellings[0];
  // Of several names that differ only in case, the one written last is the
  // file: what was copied in or saved most recently. Equal times go to the
  // first in byte order, so the choice never depends on the directory's order.
  std::string chosen = spellings[0];
  struct timespec newest = written_at(parts.dir + chosen);
  for (size_t i = 1; i < spellings.size(); ++i) {
    const struct timespec t = written_at(parts.dir + spellings[i]);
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
  const std::vector<std::string> spellings = spellings_of(parts);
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
  return std::remove(dos_resolve(name).c_str()) == 0;
}

bool dos_exists(const char* name) {
  if (!name) return false;
  return entry_exists(dos_resolve(name));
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
  // own directory, and the link stays as the user made it.
  const std::string target = follow_links(dos_resolve(name));
  const NameParts parts = split_name(target);
  if (target.empty() || parts.base.empty()) return false;
  struct stat old_st;
  const bool exists = stat(target.c_str(), &old_st) == 0;
  // A file this user could not open for writing is never replaced, and
  // neither is anything that is not a plain file.
  if (exists && (!S_ISREG(old_st.st_mode) || !may_open(target, old_st, true))) {
    if (S_ISREG(old_st.st_mode) && old_st.st_uid != geteuid())
      tell_left_alone(target, old_st.st_uid, "a file");
    return false;
  }

  std::string temp = parts.dir + "." + parts.base + TEMPORARY_MARK + "XXXXXX";
  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) {
    const bool no_new_files = errno == EACCES || errno == EPERM;
    return exists && no_new_files && write_in_place(target, data, length);
  }
  const mode_t mode = exists ? (old_st.st_mode & 07777) : new_file_mode();
  // The superuser's save keeps the file its owner's.
  if (exists && geteuid() == 0 && fchown(fd, old_st.st_uid, old_st.st_gid) != 0) {
    // It stays the superuser's then; its bytes matter more.
  }
  bool ok =
      !writes_failing && fchmod(fd, mode) == 0 && write_all(fd, data, length) && fsync(fd) == 0;
  if (close(fd) != 0) ok = false;
  if (ok && std::rename(temp.c_str(), target.c_str()) != 0) ok = false;
  if (!ok) {
    unlink(temp.c_str());
    return false;
  }
  sync_directory(parts.dir);
  remove_stale_temporaries(parts, temp);
  return true;
}

FILE* dos_create_fresh(const char* name) {
  if (!name || !*name) return nullptr;
  const std::string path = dos_resolve(name);
  struct stat st;
  if (lstat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return nullptr;
    if (unlink(path.c_str()) != 0) return nullptr;
  }
  // Whatever appears under the name between the removal and here makes the
  // creation fail rather than be written through.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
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
int open_lock_file(const char* dir) {
  const std::string path = dos_resolve((std::string(dir) + "/" + LOCK_FILE).c_str());
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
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
  struct stat st;
  if (stat(path, &st) != 0) return DirectoryLock::UNAVAILABLE;
  // The directory locked before, if it is still there (a removed one's number
  // may be given to a new directory), keeps what it holds.
  struct stat held;
  const int holder = lock_dir_fd >= 0 ? lock_dir_fd : lock_file_fd;
  if (holder < 0 || st.st_dev != lock_dev || st.st_ino != lock_ino ||
      (lock_dir_fd >= 0 && (fstat(lock_dir_fd, &held) != 0 || held.st_nlink == 0))) {
    dos_unlock_directory();
    lock_dev = st.st_dev;
    lock_ino = st.st_ino;
  }
  // Both the directory and its picture carry the lock, each where it can: a
  // directory this user may not list (mode 711) cannot be opened, and a
  // directory's first start has no picture yet. A second KESTRIM meets the
  // first on whichever the first could take.
  DirectoryLock on_dir = lock_dir_fd >= 0 ? DirectoryLock::TAKEN : DirectoryLock::UNAVAILABLE;
  if (lock_dir_fd < 0) {
    on_dir = lock_on(open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC), &lock_dir_fd);
    if (on_dir == DirectoryLock::BUSY) return DirectoryLock::BUSY;
  }
  DirectoryLock on_file = lock_file_fd >= 0 ? DirectoryLock::TAKEN : DirectoryLock::UNAVAILABLE;
  if (lock_file_fd < 0) {
    on_file = lock_on(open_lock_file(path), &lock_file_fd);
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
  for (int* fd : {&lock_dir_fd, &lock_file_fd}) {
    if (*fd < 0) continue;
    close(*fd);
    *fd = -1;
  }
}

void dos_files_reset() {
  writes_failing = false;
  told_names.clear();
  told_foreign.clear();
  dos_unlock_directory();
}

void dos_files_fail_writes(bool fail) { writes_failing = fail; }
