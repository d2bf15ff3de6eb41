#include "platform/dos_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/test_hooks.h"

namespace {

bool writes_failing = false;

struct NameParts {
  std::string dir;  // "" for the current directory, else ending in '/'
  std::string base;
};

NameParts split_name(const std::string& name) {
  const size_t slash = name.rfind('/');
  if (slash == std::string::npos) return {"", name};
  return {name.substr(0, slash + 1), name.substr(slash + 1)};
}

bool same_ignoring_ascii_case(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b) {
    char ca = *a, cb = *b;
    if (ca >= 'a' && ca <= 'z') ca = static_cast<char>(ca - 'a' + 'A');
    if (cb >= 'a' && cb <= 'z') cb = static_cast<char>(cb - 'a' + 'A');
    if (ca != cb) return false;
  }
  return *a == *b;
}

bool entry_exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

bool is_write_mode(const char* mode) {
  return std::strchr(mode, 'w') || std::strchr(mode, 'a') || std::strchr(mode, '+');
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

void remove_stale_temporaries(const NameParts& parts, const std::string& keep) {
  const std::string prefix = "." + parts.base + ".";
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

}  // namespace

std::string dos_resolve(const char* name) {
  if (!name || !*name) return std::string();
  const std::string asked(name);
  if (entry_exists(asked)) return asked;
  const NameParts parts = split_name(asked);
  if (parts.base.empty()) return asked;
  DIR* dir = opendir(parts.dir.empty() ? "." : parts.dir.c_str());
  if (!dir) return asked;
  // Of several names that differ only in case, the first in byte order wins,
  // so the choice does not depend on the order of the directory.
  std::string found;
  while (const dirent* entry = readdir(dir)) {
    if (!same_ignoring_ascii_case(entry->d_name, parts.base.c_str())) continue;
    if (found.empty() || std::strcmp(entry->d_name, found.c_str()) < 0) found = entry->d_name;
  }
  closedir(dir);
  return found.empty() ? asked : parts.dir + found;
}

FILE* dos_fopen(const char* name, const char* mode) {
  if (!name || !mode) return nullptr;
  const std::string path = dos_resolve(name);
  FILE* f = std::fopen(path.c_str(), mode);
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
  // A directory opens for reading too, and its end lies wherever its file
  // system puts it, often at the largest offset there is: it has no length.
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
  const std::string target = dos_resolve(name);
  const NameParts parts = split_name(target);
  if (parts.base.empty()) return false;
  std::string temp = parts.dir + "." + parts.base + ".XXXXXX";
  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return false;

  struct stat old_st;
  const mode_t mode = (stat(target.c_str(), &old_st) == 0 && S_ISREG(old_st.st_mode))
                          ? (old_st.st_mode & 07777)
                          : new_file_mode();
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

void dos_files_fail_writes(bool fail) { writes_failing = fail; }
