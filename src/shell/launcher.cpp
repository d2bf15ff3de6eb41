#include "shell/launcher.h"

#include <fcntl.h>
#include <pwd.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/speech.h"
#include "install_paths.h"
#include "platform/command_runner.h"
#include "platform/dos_files.h"
#include "ui/main_screen.h"

namespace fs = std::filesystem;

namespace {

bool has_file(const fs::path& dir, const char* name) {
  return dos_exists((dir / name).string().c_str());
}

// The installation's prefix: the executable's directory less the part the
// installation put programs under (bin).
fs::path install_prefix(const fs::path& exe_dir) {
  fs::path prefix = exe_dir;
  for (const fs::path& part : fs::path(KESTRIM_INSTALL_BINDIR)) {
    if (!part.empty() && part != ".") prefix = prefix.parent_path();
  }
  return prefix;
}

fs::path under_prefix(const fs::path& prefix, const char* dir) {
  const fs::path d(dir);
  return d.is_absolute() ? d : prefix / d;
}

std::string home_directory() {
  const char* home = std::getenv("HOME");
  if (home && *home) return home;
  // Started without HOME (from a service or with a cleared environment): the
  // account's own home still holds what was learned before.
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir) return pw->pw_dir;
  return {};
}

std::string user_data_home() {
  // A relative XDG_DATA_HOME would depend on where KESTRIM was started, so
  // it does not count.
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg == '/') return (fs::path(xdg) / "kestrim").string();
  const std::string home = home_directory();
  if (!home.empty()) return (fs::path(home) / ".local" / "share" / "kestrim").string();
  return {};
}

// A directory that holds a chip.map is a run directory of its own, as under
// DOS; but not the home directory: a picture made there by the converter, or
// one left over, would otherwise keep every start from the menu (which starts
// in ~) out of the user's data directory.
bool is_dos_run_directory(const fs::path& dir) {
  if (!has_file(dir, CHIP_PICTURE_FILE)) return false;
  const std::string home = home_directory();
  std::error_code ec;
  return home.empty() || !fs::equivalent(dir, home, ec);
}

// Copies an installed file into the user's directory (held open as dir)
// under its own name, whole or not at all: written beside it under a
// temporary name and renamed into place only while no file of that name (in
// any case) is there. A start cut short leaves no half file that later
// starts would take for the user's.
bool seed_file(int dir, const fs::path& from, const fs::path& target, std::string* why) {
  const std::string name = target.filename().string();
  const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st;
  if (in < 0 || fstat(in, &st) != 0) {
    *why = std::strerror(errno);
    if (in >= 0) close(in);
    return false;
  }
  std::string temp;
  int out = -1;
  for (unsigned tries = 0; out < 0 && tries < 100; ++tries) {
    temp = "." + name + ".seed-" + std::to_string(getpid()) + "-" + std::to_string(tries);
    out = openat(dir, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0 && errno != EEXIST) break;
  }
  bool ok = out >= 0;
  char buf[65536];
  for (ssize_t n; ok && (n = read(in, buf, sizeof buf)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    for (ssize_t done = 0; ok && done < n;) {
      const ssize_t w = write(out, buf + done, static_cast<size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      ok = w > 0;
      done += w > 0 ? w : 0;
    }
  }
  ok = ok && fchmod(out, st.st_mode & 0777) == 0;
  int err = ok ? 0 : errno;
  close(in);
  if (out >= 0 && close(out) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (ok && dos_exists(target.string().c_str())) {
    unlinkat(dir, temp.c_str(), 0);
    return true;
  }
  if (ok && renameat2(dir, temp.c_str(), dir, name.c_str(), RENAME_NOREPLACE) != 0) {
    // A file system that cannot refuse to replace: the check above stands.
    if (errno == EEXIST) {
      unlinkat(dir, temp.c_str(), 0);
      return true;
    }
    ok = errno == EINVAL && renameat(dir, temp.c_str(), dir, name.c_str()) == 0;
    if (!ok) err = errno;
  }
  if (!ok) {
    *why = std::strerror(err);
    if (out >= 0) unlinkat(dir, temp.c_str(), 0);
  }
  return ok;
}

bool is_executable(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec) && access(p.c_str(), X_OK) == 0;
}

// The speech command, first found of: the one the user names in
// KESTRIM_SPEECH_COMMAND, a `read` of the user's own in the data directory,
// the installation's (which speaks with espeak-ng, else through the
// desktop's speech service with spd-say), and else whatever `read` PATH
// gives. The installation's comes before PATH, so that a `read` of the
// system in the same bin directory does not stand in for it; the build tree
// keeps it in bin/ beside the program.
void choose_speech_command(const fs::path& exe_dir, const fs::path& prefix, LaunchPlan* plan) {
  const char* named = std::getenv("KESTRIM_SPEECH_COMMAND");
  if (named && *named) {
    // A relative path counts from where KESTRIM was started, not from the
    // directory it moves into.
    const bool is_path = std::strchr(named, '/') != nullptr;
    plan->speech_command = is_path ? fs::absolute(named).lexically_normal().string() : named;
    plan->speech_how_to_get =
        "KESTRIM_SPEECH_COMMAND names it: install that program, or unset KESTRIM_SPEECH_COMMAND "
        "to speak through the speech command that comes with KESTRIM.";
    return;
  }
  const std::string user = user_data_home();
  if (!user.empty() && is_executable(fs::path(user) / "read")) {
    plan->speech_command = (fs::path(user) / "read").string();
    return;
  }
  for (const fs::path& dir :
       {under_prefix(prefix, KESTRIM_INSTALL_LIBEXECDIR) / "kestrim", exe_dir, exe_dir / "bin"}) {
    std::error_code ec;
    if (fs::is_regular_file(dir / "read", ec)) {
      plan->speech_command = (dir / "read").string();
      plan->speech_needs = {"espeak-ng", "spd-say"};
      plan->speech_how_to_get =
          "Install the package espeak-ng, or speech-dispatcher to speak with the desktop's own "
          "voice settings (on Debian or Ubuntu: sudo apt install espeak-ng), then start KESTRIM "
          "with speech again.";
      return;
    }
  }
}

// A file the user already has, in any case of its name, is what KESTRIM has
// learned there: it is never replaced by the installed copy.
void seed_user_data(const std::string& installed, const std::string& user) {
  // The copies are made and renamed in the directory opened here, whatever
  // takes its name meanwhile.
  const int dir = open(user.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) {
    std::fprintf(stderr, "kestrim: cannot open %s: %s\n", user.c_str(), std::strerror(errno));
    return;
  }
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(installed, ec)) {
    if (!entry.is_regular_file()) continue;
    const fs::path target = fs::path(user) / entry.path().filename();
    if (dos_exists(target.string().c_str())) continue;
    std::string why;
    if (!seed_file(dir, entry.path(), target, &why)) {
      std::fprintf(stderr, "kestrim: cannot copy %s to %s: %s\n", entry.path().c_str(),
                   user.c_str(), why.c_str());
    }
  }
  close(dir);
}

}  // namespace

LaunchPlan plan_launch(const std::string& executable_path) {
  LaunchPlan plan;
  std::error_code ec;
  const fs::path exe_dir = fs::path(executable_path).parent_path();
  const fs::path prefix = install_prefix(exe_dir);
  const fs::path share = under_prefix(prefix, KESTRIM_INSTALL_DATADIR) / "kestrim";
  choose_speech_command(exe_dir, prefix, &plan);
  if (!has_file(share, CHIP_PICTURE_FILE)) return plan;
  plan.installed_data = share.string();
  if (is_dos_run_directory(fs::current_path(ec))) return plan;
  plan.user_data = user_data_home();
  return plan;
}

bool carry_out_launch(const LaunchPlan& plan) {
  if (!plan.speech_command.empty()) {
    choose_command(SPEECH_COMMAND, plan.speech_command, plan.speech_needs, plan.speech_how_to_get);
  }
  if (plan.user_data.empty()) return true;
  std::error_code ec;
  fs::create_directories(plan.user_data, ec);
  if (ec) {
    std::fprintf(stderr, "kestrim: cannot create %s: %s\n", plan.user_data.c_str(),
                 ec.message().c_str());
    return false;
  }
  // A KESTRIM already running there has its files; this start leaves them
  // alone and ends when start-up finds the directory taken.
  if (dos_lock_directory(plan.user_data.c_str()) != DirectoryLock::BUSY)
    seed_user_data(plan.installed_data, plan.user_data);
  if (chdir(plan.user_data.c_str()) != 0) {
    std::perror(("kestrim: " + plan.user_data).c_str());
    return false;
  }
  return true;
}

void open_closed_standard_descriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int null_fd = open("/dev/null", O_RDWR);
    if (null_fd >= 0 && null_fd != fd) {
      dup2(null_fd, fd);
      close(null_fd);
    }
  }
}

void prepare_run_directory() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return;
  carry_out_launch(plan_launch(exe.string()));
}
