#include "shell/launcher.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/dos_files.h"

namespace fs = std::filesystem;

namespace {

bool has_file(const fs::path& dir, const char* name) {
  return dos_exists((dir / name).string().c_str());
}

std::string user_data_home() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg) return (fs::path(xdg) / "kestrim").string();
  const char* home = std::getenv("HOME");
  if (home && *home) return (fs::path(home) / ".local" / "share" / "kestrim").string();
  return {};
}

}  // namespace

LaunchPlan plan_launch(const std::string& executable_path) {
  LaunchPlan plan;
  std::error_code ec;
  fs::path exe_dir = fs::path(executable_path).parent_path();
  fs::path prefix = exe_dir.parent_path();
  fs::path share = prefix / "share" / "kestrim";
  for (const fs::path& dir : {exe_dir, prefix / "libexec" / "kestrim"}) {
    if (fs::is_regular_file(dir / "read", ec)) {
      plan.speech_dir = dir.string();
      break;
    }
  }
  if (!has_file(share, "chip.map")) return plan;
  plan.installed_data = share.string();
  if (has_file(fs::current_path(ec), "chip.map")) return plan;
  plan.user_data = user_data_home();
  return plan;
}

bool carry_out_launch(const LaunchPlan& plan) {
  if (!plan.speech_dir.empty()) {
    const char* path = std::getenv("PATH");
    std::string joined = plan.speech_dir + (path && *path ? ":" + std::string(path) : "");
    setenv("PATH", joined.c_str(), 1);
  }
  if (plan.user_data.empty()) return true;
  std::error_code ec;
  fs::create_directories(plan.user_data, ec);
  if (ec) {
    std::fprintf(stderr, "kestrim: cannot create %s: %s\n", plan.user_data.c_str(),
                 ec.message().c_str());
    return false;
  }
  // A file the user already has, in any case of its name, is what KESTRIM has
  // learned there: it is never replaced by the installed copy.
  for (const auto& entry : fs::directory_iterator(plan.installed_data, ec)) {
    if (!entry.is_regular_file()) continue;
    fs::path target = fs::path(plan.user_data) / entry.path().filename();
    if (dos_exists(target.string().c_str())) continue;
    fs::copy_file(entry.path(), target, fs::copy_options::skip_existing, ec);
    if (ec) {
      std::fprintf(stderr, "kestrim: cannot copy %s: %s\n", entry.path().c_str(),
                   ec.message().c_str());
    }
  }
  if (chdir(plan.user_data.c_str()) != 0) {
    std::perror(("kestrim: " + plan.user_data).c_str());
    return false;
  }
  return true;
}

void prepare_run_directory() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return;
  carry_out_launch(plan_launch(exe.string()));
}
