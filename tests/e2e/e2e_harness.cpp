/*
 * Runs programs for the tests and drives KESTRIM on an X display the way a user would, with
 * simulated keys and mouse, screenshots, captured output and exit codes. Both run and
 * Session::start launch through spawn: run waits and collects standard output from a pipe, while a
 * Session leaves its program running and sends its output to files in a work directory. A Session
 * has to be started first, then find_window stores the window id that the input, geometry and
 * screenshot calls use. Mouse positions and picture pixels are given in a 640x480 picture, which
 * picture_in places inside the real window.
 */
#include "e2e_harness.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "support/png/png_file.h"

extern char** environ;

namespace e2e {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

void pause_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

int elapsed_ms(Clock::time_point since) {
  return static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

// The environment a child gets: ours with the changes applied.
std::vector<std::string> child_environment(const Env& env) {
  // A map holds one value for each name, so a later change replaces an inherited value or an
  // earlier change of the same name. Session::start depends on this to let a test override its
  // defaults.
  std::map<std::string, std::string> vars;
  for (char** e = environ; *e; ++e) {
    const char* eq = std::strchr(*e, '=');
    if (eq) vars[std::string(*e, static_cast<size_t>(eq - *e))] = eq + 1;
  }
  for (const auto& [name, value] : env) {
    if (value) {
      vars[name] = *value;
    } else {
      // A change without a value removes the variable altogether, which is different from setting
      // it to an empty string.
      vars.erase(name);
    }
  }
  std::vector<std::string> out;
  for (const auto& [name, value] : vars) out.push_back(name + "=" + value);
  return out;
}

struct SpawnIo {
  int out_fd = -1;  // standard output, -1 for /dev/null
  int err_fd = -1;  // standard error, -1 for /dev/null
};

// Starts a program in a process group of its own, so that it can be ended
// with whatever it started.
pid_t spawn(const std::vector<std::string>& argv, const Env& env, const std::string& cwd,
            const SpawnIo& io) {
  // The pointer arrays borrow the text of argv and envs, so both must stay unchanged until the
  // exec. They are built before the fork, which leaves the child little to do but set up its
  // descriptors and exec.
  std::vector<std::string> envs = child_environment(env);
  std::vector<char*> cargv, cenv;
  for (const auto& a : argv) cargv.push_back(const_cast<char*>(a.c_str()));
  cargv.push_back(nullptr);
  for (const auto& e : envs) cenv.push_back(const_cast<char*>(e.c_str()));
  cenv.push_back(nullptr);
  const int null_fd = open("/dev/null", O_RDWR | O_CLOEXEC);
  const pid_t pid = fork();
  if (pid == 0) {
    // Child and parent both set the group, so it exists whichever of them runs first and
    // kill_and_reap can signal it.
    setpgid(0, 0);
    dup2(null_fd, 0);
    // dup2 clears close-on-exec on the copy, so the program keeps descriptors 0 to 2 while the
    // originals, opened with O_CLOEXEC, vanish at the exec.
    dup2(io.out_fd >= 0 ? io.out_fd : null_fd, 1);
    dup2(io.err_fd >= 0 ? io.err_fd : null_fd, 2);
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(127);
    // execvpe looks the program up in the PATH of this process, not in the one passed in cenv. A
    // changed PATH in env therefore affects what the program itself starts, not which program is
    // started here.
    execvpe(cargv[0], cargv.data(), cenv.data());
    // Reached when the exec fails. _exit skips the exit handlers and buffered output that the
    // child copied from the test process, and 127 is the shell's code for a command not found.
    _exit(127);
  }
  if (null_fd >= 0) close(null_fd);
  if (pid > 0) setpgid(pid, pid);
  return pid;
}

// Folds a wait status into one number as a shell does: a normal exit gives its own code, and death
// by signal gives 128 plus the signal, so SIGKILL (9) reads as 137.
int decode_status(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

void kill_and_reap(pid_t pid, int sig) {
  if (pid <= 0) return;
  // The negative pid addresses the whole group, so helpers the program started get the signal too.
  // The second call reaches the program itself if the group could not be signalled.
  kill(-pid, sig);
  kill(pid, sig);
  int status;
  // This wait has no time limit, so sig has to be one that ends the process; the callers here pass
  // SIGKILL.
  waitpid(pid, &status, 0);
}

// Polls instead of blocking, so a timeout of 0 looks exactly once. True means there is nothing
// left to wait for: the child was reaped, or waitpid failed and the code is -1. False leaves the
// child running and *code untouched.
bool wait_pid(pid_t pid, int timeout_ms, int* code) {
  const auto start = Clock::now();
  for (;;) {
    int status = 0;
    const pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) {
      *code = decode_status(status);
      return true;
    }
    if (r < 0) {
      *code = -1;
      return true;
    }
    if (elapsed_ms(start) >= timeout_ms) return false;
    pause_ms(10);
  }
}

std::string trim(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
  return s;
}

bool tool_on_path(const std::string& name) {
  const char* path = std::getenv("PATH");
  if (!path) return false;
  std::stringstream dirs(path);
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0) return true;
  }
  return false;
}

}  // namespace

std::string kestrim_path() { return KESTRIM_E2E_KESTRIM; }
std::string kestrim_text_path() { return KESTRIM_E2E_KESTRIM_TEXT; }
std::string probe_path() { return KESTRIM_E2E_PROBE; }
std::string build_dir() { return KESTRIM_E2E_BUILD_DIR; }
std::string data_dir() { return KESTRIM_E2E_DATA_DIR; }

// Gives an empty string when all the tools are found, which the tests take as leave to run. With
// Xvfb and import absent it gives "not installed: Xvfb, import".
std::string missing_tools() {
  std::string missing;
  for (const char* tool : {"Xvfb", "xdotool", "import"}) {
    if (!tool_on_path(tool)) missing += std::string(missing.empty() ? "" : ", ") + tool;
  }
  return missing.empty() ? "" : "not installed: " + missing;
}

RunResult run(const std::vector<std::string>& argv, const Env& env, int timeout_ms) {
  RunResult result;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return result;
  SpawnIo io;
  io.out_fd = fds[1];
  const pid_t pid = spawn(argv, env, "", io);
  // The parent must drop its copy of the write end, or read would never report the end of the
  // output after the child has finished.
  close(fds[1]);
  if (pid <= 0) {
    close(fds[0]);
    return result;
  }
  result.started = true;
  const auto start = Clock::now();
  char buffer[4096];
  for (;;) {
    // One budget covers both reading and the wait for exit, so a program that keeps printing
    // cannot extend its time.
    const int left = timeout_ms - elapsed_ms(start);
    if (left <= 0) {
      result.timed_out = true;
      break;
    }
    pollfd p = {fds[0], POLLIN, 0};
    // A timeout or an interrupted poll goes back to the top, where the time left is worked out
    // again.
    if (poll(&p, 1, left) <= 0) continue;
    const ssize_t n = read(fds[0], buffer, sizeof buffer);
    // The end of the pipe comes when the last process holding its write end closes it, which can
    // be before or after the program itself exits; hence the separate wait_pid below.
    if (n <= 0) break;
    result.out.append(buffer, static_cast<size_t>(n));
  }
  close(fds[0]);
  if (result.timed_out ||
      !wait_pid(pid, std::max(0, timeout_ms - elapsed_ms(start)), &result.exit_code)) {
    result.timed_out = true;
    kill_and_reap(pid, SIGKILL);
  }
  return result;
}

TempDir::TempDir() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kestrim-e2e-XXXXXX";
  // mkdtemp replaces the X characters in place, so pattern holds the real name afterwards. On
  // failure path is not assigned, and the destructor and Session::start both treat an empty path
  // as no directory.
  if (mkdtemp(pattern.data())) path = pattern;
}

TempDir::~TempDir() {
  if (path.empty()) return;
  // KESTRIM_E2E_KEEP=1 keeps screenshots, output and run directories for review.
  const char* keep = std::getenv("KESTRIM_E2E_KEEP");
  if (keep && *keep && std::strcmp(keep, "0") != 0) {
    std::fprintf(stderr, "kept %s\n", path.c_str());
    return;
  }
  // The error_code overload reports file errors through its argument instead of throwing them,
  // which matters in a destructor.
  std::error_code ignored;
  fs::remove_all(path, ignored);
}

RunDir::RunDir() {
  // Copies the regular files at the top of the data directory, not its subdirectories, so that a
  // program run here changes copies and each test begins from the same state.
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(data_dir(), ignored)) {
    if (entry.is_regular_file())
      fs::copy_file(entry.path(), file(entry.path().filename()), ignored);
  }
}

// A file that cannot be opened reads as an empty string, so a caller that must tell absent from
// empty needs file_exists as well.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

bool file_exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

bool ends_with(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

bool eventually(const std::function<bool()>& test, int timeout_ms, int poll_ms) {
  const auto end = Clock::now() + std::chrono::milliseconds(timeout_ms);
  while (Clock::now() < end) {
    if (test()) return true;
    pause_ms(poll_ms);
  }
  // One last try after the deadline: the condition is tested at least once even with a timeout of
  // 0, and a change during the final pause still counts.
  return test();
}

std::string message_box_window(const std::string& display) {
  const RunResult tree = run({"xwininfo", "-root", "-tree"}, {{"DISPLAY", display}});
  std::stringstream lines(tree.out);
  std::string line;
  while (std::getline(lines, line)) {
    // 0x600002 "KESTRIM": ()  1059x157+-17+203  +-17+203
    const size_t name = line.find(" \"KESTRIM\": ");
    const size_t size = line.find(")  ", name);
    if (name == std::string::npos || size == std::string::npos) continue;
    const std::string id = line.substr(line.find("0x"), name - line.find("0x"));
    // The main window bears the same title, so the window type decides which of the matching lines
    // is the message box.
    if (is_dialog(display, id)) return id;
  }
  return std::string();
}

bool stacked_above(const std::string& display, const std::string& a, const std::string& b) {
  // Ids arrive in decimal from xdotool and in hexadecimal from xwininfo, so both are brought to
  // xwininfo's form: 6291458 becomes "0x600002 ". The trailing space keeps an id from matching the
  // start of a longer one.
  const auto hex = [](const std::string& id) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%lx", std::strtoul(id.c_str(), nullptr, 0));
    return std::string(text) + " ";
  };
  // xwininfo names the root's children from the top of the stack down.
  const std::string tree = run({"xwininfo", "-root", "-children"}, {{"DISPLAY", display}}).out;
  const size_t at_a = tree.find(hex(a)), at_b = tree.find(hex(b));
  return at_a != std::string::npos && at_b != std::string::npos && at_a < at_b;
}

// A window without the property, or one xprop cannot read, counts as no dialog, because the type's
// name is then missing from the output.
bool is_dialog(const std::string& display, const std::string& window) {
  return run({"xprop", "-id", window, "_NET_WM_WINDOW_TYPE"}, {{"DISPLAY", display}})
             .out.find("_NET_WM_WINDOW_TYPE_DIALOG") != std::string::npos;
}

Geometry window_on_screen(const std::string& display, const std::string& window) {
  const RunResult r = run({"xwininfo", "-id", window}, {{"DISPLAY", display}});
  Geometry g;
  int border = 0;
  std::stringstream lines(r.out);
  std::string line;
  // Looks at the current line, and changes the field only if the label is there. The search is
  // case-sensitive, so "Width:" does not match the "Border width:" line.
  const auto value_of = [&](const char* label, int* out) {
    const size_t at = line.find(label);
    if (at != std::string::npos) *out = std::atoi(line.c_str() + at + std::strlen(label));
  };
  while (std::getline(lines, line)) {
    value_of("Absolute upper-left X:", &g.x);
    value_of("Absolute upper-left Y:", &g.y);
    value_of("Width:", &g.w);
    value_of("Height:", &g.h);
    value_of("Border width:", &border);
  }
  // xwininfo gives the corner inside the border.
  g.x -= border;
  // Moving the corner out by one border and adding two to each side gives the outer rectangle: an
  // inner x of 12 and width of 100 with a border of 2 become 10 and 104.
  g.y -= border;
  g.w += 2 * border;
  g.h += 2 * border;
  return g;
}

std::string window_class(const std::string& display, const std::string& window) {
  return run({"xprop", "-id", window, "WM_CLASS"}, {{"DISPLAY", display}}).out;
}

std::string to_string(const Rgb& c) {
  return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}

Rgb ega_colour(int n) {
  static const uint8_t kEga[16][3] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
                                      {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
                                      {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                                      {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
  // Spreads the 6-bit levels 0 to 63 over 0 to 255: 21 becomes 85, 42 becomes 170 and 63 becomes
  // 255, so colour 2 is (0,170,0).
  auto v = [](uint8_t x) { return static_cast<uint8_t>(x * 255 / 63); };
  return {v(kEga[n & 15][0]), v(kEga[n & 15][1]), v(kEga[n & 15][2])};
}

// Screen positions and pixel checks rest on this layout, so it has to agree with where the program
// draws. It starts from the largest whole multiple of 640x480 that fits, or a fraction when the
// window is smaller. A 1300x1000 window gives scale 2, a 1280x960 picture and margins of 10 and
// 20.
Picture picture_in(const Geometry& window, bool whole_pixels) {
  Picture p;
  const double fit = std::min(window.w / 640.0, window.h / 480.0);
  p.scale = fit >= 1 ? std::floor(fit) : fit;
  p.w = static_cast<int>(640 * p.scale);
  p.h = static_cast<int>(480 * p.scale);
  const bool width_limits = window.w * 480 < window.h * 640;
  // Without whole pixels, a multiple that fills less than four fifths of the limiting side gives
  // way to a fractional fit. At 1000x750 scale 1 fills 480 of 750 rows, and 5*480 < 4*750, so the
  // picture becomes 1000x750 at scale 1.5625.
  if (!whole_pixels && fit >= 1 &&
      (width_limits ? 5 * p.w < 4 * window.w : 5 * p.h < 4 * window.h)) {
    if (width_limits) {
      p.w = window.w;
      p.h = std::min(window.h, static_cast<int>(std::lround(window.w * 0.75)));
    } else {
      p.h = window.h;
      p.w = std::min(window.w, static_cast<int>(std::lround(window.h * 4.0 / 3)));
    }
    p.scale = p.w / 640.0;
  }
  p.x = (window.w - p.w) / 2;
  p.y = (window.h - p.h) / 2;
  return p;
}

// Samples the middle of the enlarged pixel, away from its edges: at scale 2, x = 10 reads 21
// columns into the picture. The clamp keeps the position inside the screenshot when the picture
// reaches its edge.
Rgb Screenshot::picture_pixel(int x, int y) const {
  const int wx = picture.x + static_cast<int>((x + 0.5) * picture.scale);
  const int wy = picture.y + static_cast<int>((y + 0.5) * picture.scale);
  return at(std::clamp(wx, 0, w - 1), std::clamp(wy, 0, h - 1));
}

// Counts in picture coordinates, 419 columns by 145 rows, so the result has the same range at any
// window size.
int conversation_pixels(const Screenshot& shot, const Rgb& want) {
  int n = 0;
  for (int y = 54; y < 53 + 146; ++y)
    for (int x = 201; x < 200 + 420; ++x) n += shot.picture_pixel(x, y) == want;
  return n;
}

WindowManagerWatch::WindowManagerWatch(const std::string& display_name) {
  Display* display = XOpenDisplay(display_name.c_str());
  if (!display) return;
  // Selecting SubstructureRedirectMask on the root window makes this connection act as the window
  // manager, a role the X server grants to one client at a time. While it is held, ordinary
  // requests to map or resize top-level windows arrive here as events instead of being carried
  // out.
  XSelectInput(display, DefaultRootWindow(display), SubstructureRedirectMask);
  // Waits until the server has taken the selection, so a request made after the constructor
  // returns is not missed.
  XSync(display, False);
  display_ = display;
}

WindowManagerWatch::~WindowManagerWatch() {
  if (display_) XCloseDisplay(static_cast<Display*>(display_));
}

// Gives 1 for a request to add full screen, 0 for any other action on it, and -1 on timeout or
// without a display. Events read on the way are dropped; those behind the match stay queued for
// the next call.
int WindowManagerWatch::next_full_screen_request(int timeout_ms) {
  auto* display = static_cast<Display*>(display_);
  if (!display) return -1;
  const Atom state = XInternAtom(display, "_NET_WM_STATE", False);
  const Atom full = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
  const auto start = Clock::now();
  while (elapsed_ms(start) < timeout_ms) {
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      // A _NET_WM_STATE message carries the action in l[0] and up to two states in l[1] and l[2],
      // so full screen may be in either place.
      if (event.type == ClientMessage && event.xclient.message_type == state &&
          (static_cast<Atom>(event.xclient.data.l[1]) == full ||
           static_cast<Atom>(event.xclient.data.l[2]) == full)) {
        return event.xclient.data.l[0] == 1 ? 1 : 0;
      }
    }
    pause_ms(10);
  }
  return -1;
}

Session::Session(int screen_w, int screen_h, int dpi) : server_(screen_w, screen_h, dpi) {}

Session::~Session() {
  uncover_window();
  // A program already reaped must not be signalled, since its pid may by now belong to another
  // process.
  if (pid_ > 0 && !exited_) kill_and_reap(pid_, SIGKILL);
}

bool Session::start(const std::string& program, const std::vector<std::string>& args,
                    const std::string& cwd, const Env& env) {
  // A Session starts one program in its life: pid_ stays set after the exit, so a second start is
  // refused.
  if (!server_.ok() || work_.path.empty() || pid_ > 0) return false;
  Env all = {{"DISPLAY", server_.display()},
             {"SDL_VIDEODRIVER", "x11"},
             {"SDL_AUDIODRIVER", "dummy"},
             {"KESTRIM_WHOLE_PIXELS", "1"}};
  // The test's own changes come after the defaults, so they win in child_environment.
  all.insert(all.end(), env.begin(), env.end());
  // Keeps track of the scaling mode the program is being told to use, because picture_in needs it
  // later. The default is on, the variable turns it off when unset, empty or "0", and the
  // --whole-pixels argument turns it on whatever the variable says.
  whole_pixels_ = true;
  for (const auto& [name, value] : env) {
    if (name == "KESTRIM_WHOLE_PIXELS") whole_pixels_ = value && *value != "0" && !value->empty();
  }
  for (const std::string& arg : args) whole_pixels_ = whole_pixels_ || arg == "--whole-pixels";
  std::vector<std::string> argv = {program};
  argv.insert(argv.end(), args.begin(), args.end());
  SpawnIo io;
  io.out_fd = open(work_.file("stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  io.err_fd = open(work_.file("stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  pid_ = spawn(argv, all, cwd, io);
  if (io.out_fd >= 0) close(io.out_fd);
  if (io.err_fd >= 0) close(io.err_fd);
  return pid_ > 0;
}

RunResult Session::xdotool(const std::vector<std::string>& args, int timeout_ms) {
  std::vector<std::string> argv = {"xdotool"};
  argv.insert(argv.end(), args.begin(), args.end());
  return run(argv, {{"DISPLAY", server_.display()}}, timeout_ms);
}

bool Session::find_window(int timeout_ms) {
  const auto start = Clock::now();
  while (elapsed_ms(start) < timeout_ms) {
    // Ends the search at once when the program has exited, rather than using up the timeout.
    if (!running()) return false;
    const RunResult r = xdotool({"search", "--onlyvisible", "--name", "^KESTRIM$"}, 5000);
    std::stringstream ids(r.out);
    std::string id;
    while (r.exit_code == 0 && std::getline(ids, id)) {
      id = trim(id);
      if (id.empty() || is_dialog(display(), id)) continue;
      // geometry() asks about window_, so the id has to be stored before its size can be checked.
      window_ = id;
      const Geometry g = geometry();
      if (g.w > 0 && g.h > 0) return true;
    }
    pause_ms(50);
  }
  return false;
}

Geometry Session::geometry() {
  Geometry g;
  if (window_.empty()) return g;
  const RunResult r = xdotool({"getwindowgeometry", "--shell", window_});
  std::stringstream lines(r.out);
  std::string line;
  while (std::getline(lines, line)) {
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string name = line.substr(0, eq);
    const int value = std::atoi(line.c_str() + eq + 1);
    if (name == "X") g.x = value;
    if (name == "Y") g.y = value;
    if (name == "WIDTH") g.w = value;
    if (name == "HEIGHT") g.h = value;
  }
  return g;
}

bool Session::key(const std::vector<std::string>& keysyms) {
  std::vector<std::string> args = {"key", "--window", window_, "--delay", "30"};
  args.insert(args.end(), keysyms.begin(), keysyms.end());
  return xdotool(args).exit_code == 0;
}

bool Session::key_down(const std::string& keysym) {
  return xdotool({"keydown", "--window", window_, keysym}).exit_code == 0;
}

bool Session::key_up(const std::string& keysym) {
  return xdotool({"keyup", "--window", window_, keysym}).exit_code == 0;
}

bool Session::type(const std::string& text) {
  return xdotool({"type", "--window", window_, "--delay", "30", text}).exit_code == 0;
}

// Maps a picture pixel to the middle of its enlarged copy, relative to the window's corner, which
// is what mousemove with --window expects.
void Session::picture_to_window(int x, int y, int* wx, int* wy) {
  const Picture p = picture();
  *wx = p.x + static_cast<int>((x + 0.5) * p.scale);
  *wy = p.y + static_cast<int>((y + 0.5) * p.scale);
}

bool Session::move_to(int x, int y) {
  int wx, wy;
  picture_to_window(x, y, &wx, &wy);
  return xdotool({"mousemove", "--window", window_, std::to_string(wx), std::to_string(wy)})
             .exit_code == 0;
}

bool Session::click(int x, int y, int button) {
  int wx, wy;
  picture_to_window(x, y, &wx, &wy);
  return xdotool({"mousemove", "--window", window_, std::to_string(wx), std::to_string(wy), "click",
                  std::to_string(button)})
             .exit_code == 0;
}

bool Session::click_window_point(int wx, int wy, int button) {
  return xdotool({"mousemove", "--window", window_, std::to_string(wx), std::to_string(wy), "click",
                  std::to_string(button)})
             .exit_code == 0;
}

bool Session::pointer_position(int* x, int* y) {
  const RunResult r = xdotool({"getmouselocation", "--shell"});
  int px = -1, py = -1;
  std::stringstream lines(r.out);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("X=", 0) == 0) px = std::atoi(line.c_str() + 2);
    if (line.rfind("Y=", 0) == 0) py = std::atoi(line.c_str() + 2);
  }
  const Geometry g = geometry();
  const Picture p = picture_in(g, whole_pixels_);
  // The reverse of picture_to_window, from screen coordinates. The range is tested before
  // truncation, because -0.5 would otherwise turn into column 0 and a pointer just outside would
  // count as inside.
  const double sx = (px - g.x - p.x) / p.scale, sy = (py - g.y - p.y) / p.scale;
  if (r.exit_code != 0 || sx < 0 || sy < 0 || sx >= 640 || sy >= 480) return false;
  *x = static_cast<int>(sx);
  *y = static_cast<int>(sy);
  return true;
}

// Acts wherever the pointer is, so move_to comes first; with mouse_up after another move this
// makes a drag.
bool Session::mouse_down(int button) {
  return xdotool({"mousedown", std::to_string(button)}).exit_code == 0;
}

bool Session::mouse_up(int button) {
  return xdotool({"mouseup", std::to_string(button)}).exit_code == 0;
}

bool Session::resize_window(int w, int h) {
  if (xdotool({"windowsize", window_, std::to_string(w), std::to_string(h)}).exit_code != 0) {
    return false;
  }
  // The size changes some time after xdotool returns, so success means the window really has the
  // new size. One that does not reach it within five seconds gives false.
  const auto start = Clock::now();
  while (elapsed_ms(start) < 5000) {
    const Geometry g = geometry();
    if (g.w == w && g.h == h) return true;
    pause_ms(20);
  }
  return false;
}

bool Session::close_window() {
  if (window_.empty()) return false;
  return ask_to_close(server_.display(), window_);
}

// Sends the message a window manager sends when the close button is pressed, leaving the program
// to decide what to do. True says the event was sent, not that the window closed; wait_exit tells
// that.
bool ask_to_close(const std::string& display_name, const std::string& window) {
  Display* display = XOpenDisplay(display_name.c_str());
  if (!display) return false;
  XEvent event = {};
  event.xclient.type = ClientMessage;
  // Base 0 accepts the hexadecimal ids of message_box_window as well as the decimal ones of
  // find_window.
  event.xclient.window = static_cast<Window>(std::strtoul(window.c_str(), nullptr, 0));
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  const Status sent = XSendEvent(display, event.xclient.window, False, NoEventMask, &event);
  XSync(display, False);
  XCloseDisplay(display);
  return sent != 0;
}

bool Session::minimum_size(int* w, int* h) {
  Display* display = XOpenDisplay(server_.display().c_str());
  if (!display) return false;
  XSizeHints hints = {};
  long supplied = 0;
  const Window window = static_cast<Window>(std::strtoul(window_.c_str(), nullptr, 10));
  const bool got =
      XGetWMNormalHints(display, window, &hints, &supplied) != 0 && (hints.flags & PMinSize) != 0;
  XCloseDisplay(display);
  if (got) {
    *w = hints.min_width;
    *h = hints.min_height;
  }
  return got;
}

bool Session::ping(int timeout_ms) {
  Display* display = XOpenDisplay(server_.display().c_str());
  if (!display) return false;
  const Window root = DefaultRootWindow(display);
  const Window window = static_cast<Window>(std::strtoul(window_.c_str(), nullptr, 10));
  const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
  const Atom ping = XInternAtom(display, "_NET_WM_PING", False);
  // The answer goes to the root window, where a window manager listens.
  XSelectInput(display, root, SubstructureNotifyMask);
  // The program echoes this value in its answer, so comparing it, together with the window,
  // separates the reply from other messages.
  const long stamp = 4242;
  XEvent event = {};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = protocols;
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(ping);
  event.xclient.data.l[1] = stamp;
  event.xclient.data.l[2] = static_cast<long>(window);
  XSendEvent(display, window, False, NoEventMask, &event);
  XFlush(display);
  bool answered = false;
  const auto start = Clock::now();
  while (!answered && elapsed_ms(start) < timeout_ms) {
    while (!answered && XPending(display)) {
      XEvent e;
      XNextEvent(display, &e);
      answered = e.type == ClientMessage && e.xclient.message_type == protocols &&
                 static_cast<Atom>(e.xclient.data.l[0]) == ping && e.xclient.data.l[1] == stamp &&
                 static_cast<Window>(e.xclient.data.l[2]) == window;
    }
    if (!answered) pause_ms(10);
  }
  XCloseDisplay(display);
  return answered;
}

bool Session::cover_window() {
  // Drops an earlier cover first, so that its connection is not lost when cover_display_ is
  // overwritten.
  uncover_window();
  const Geometry g = geometry();
  Display* display = XOpenDisplay(server_.display().c_str());
  if (!display || g.w <= 0) {
    if (display) XCloseDisplay(display);
    return false;
  }
  XSetWindowAttributes attributes = {};
  // override_redirect keeps a window manager from placing or decorating the cover, so it lies
  // exactly over the window's present area.
  attributes.override_redirect = True;
  attributes.background_pixel = WhitePixel(display, DefaultScreen(display));
  const Window cover =
      XCreateWindow(display, DefaultRootWindow(display), g.x, g.y, static_cast<unsigned>(g.w),
                    static_cast<unsigned>(g.h), 0, CopyFromParent, InputOutput, CopyFromParent,
                    CWOverrideRedirect | CWBackPixel, &attributes);
  XMapRaised(display, cover);
  XSync(display, False);
  // The cover lives as long as the connection that made it, so the connection stays open until
  // uncover_window closes it and the server removes the window.
  cover_display_ = display;
  return true;
}

void Session::uncover_window() {
  if (!cover_display_) return;
  XCloseDisplay(static_cast<Display*>(cover_display_));
  cover_display_ = nullptr;
}

void Session::stop_server() { server_.stop(); }

bool Session::kill_client() {
  if (window_.empty()) return false;
  return run({"xkill", "-id", window_}, {{"DISPLAY", server_.display()}}).exit_code == 0;
}

bool Session::send_signal(int sig) { return pid_ > 0 && !exited_ && kill(pid_, sig) == 0; }

Screenshot Session::screenshot() {
  Screenshot shot;
  shot.window = geometry();
  shot.picture = picture_in(shot.window, whole_pixels_);
  // The counter is shared by all sessions in the process and never goes back, so no screenshot
  // overwrites an earlier one.
  static int count = 0;
  const std::string path = work_.file("screen-" + std::to_string(++count) + ".png");
  const RunResult r =
      run({"import", "-window", "root", path}, {{"DISPLAY", server_.display()}}, 20000);
  if (r.exit_code != 0) return shot;
  std::vector<uint32_t> screen;
  int sw = 0, sh = 0;
  if (!png::read_rgb(path, &screen, &sw, &sh)) return shot;
  const Geometry& g = shot.window;
  // The whole screen is captured and then cut to the window, so anything lying over the window
  // shows too. A window partly off the screen leaves ok false: one 800 wide at x = 300 needs 1100
  // columns and fails on a 1024-wide screen.
  if (g.w > 0 && g.h > 0 && g.x >= 0 && g.y >= 0 && g.x + g.w <= sw && g.y + g.h <= sh) {
    shot.w = g.w;
    shot.h = g.h;
    shot.pixels.resize(static_cast<size_t>(g.w) * g.h);
    for (int y = 0; y < g.h; ++y) {
      for (int x = 0; x < g.w; ++x) {
        const uint32_t c = screen[static_cast<size_t>(g.y + y) * sw + g.x + x];
        shot.pixels[static_cast<size_t>(y) * g.w + x] = {
            static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c)};
      }
    }
    shot.ok = true;
  }
  return shot;
}

std::string Session::output() const { return read_file(work_.file("stdout")); }
std::string Session::error_output() const { return read_file(work_.file("stderr")); }

bool Session::wait_output(const std::string& text, int timeout_ms) {
  const auto start = Clock::now();
  for (;;) {
    if (output().find(text) != std::string::npos) return true;
    if (elapsed_ms(start) >= timeout_ms || !running()) {
      // Reads the file once more, since the program may have written the text between the first
      // look and its exit.
      return output().find(text) != std::string::npos;
    }
    pause_ms(20);
  }
}

std::vector<std::string> Session::output_lines(const std::string& prefix) const {
  std::vector<std::string> lines;
  std::stringstream in(output());
  std::string line;
  while (std::getline(in, line)) {
    if (line.compare(0, prefix.size(), prefix) == 0) lines.push_back(line);
  }
  return lines;
}

bool Session::wait_exit(int timeout_ms, int* exit_code) {
  if (pid_ <= 0) return false;
  // A child can be reaped just once, so the code is kept and later calls answer from it. That lets
  // running() do the reaping without losing the code for a later wait_exit.
  if (!exited_) exited_ = wait_pid(pid_, timeout_ms, &exit_code_);
  if (exited_ && exit_code) *exit_code = exit_code_;
  return exited_;
}

bool Session::running() { return pid_ > 0 && !wait_exit(0); }

double Session::cpu_seconds_over(double seconds) const {
  const double before = cpu_seconds();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  const double after = cpu_seconds();
  return before < 0 || after < 0 ? -1 : after - before;
}

double Session::cpu_seconds() const {
  const std::string stat = read_file("/proc/" + std::to_string(pid_) + "/stat");
  // The process name stands in parentheses and may itself hold spaces or parentheses, so the
  // fields are counted from the last one.
  const size_t paren = stat.rfind(')');
  if (paren == std::string::npos) return -1;
  std::stringstream fields(stat.substr(paren + 2));
  std::vector<std::string> f;
  std::string field;
  while (fields >> field) f.push_back(field);
  // utime and stime are the 14th and 15th fields; the list starts at the 3rd.
  if (f.size() < 13) return -1;
  // Counting from field 3 puts field 14 at index 11. The values are clock ticks, so 250 ticks at
  // 100 a second make 2.5 seconds.
  return static_cast<double>(std::stoull(f[11]) + std::stoull(f[12])) /
         static_cast<double>(sysconf(_SC_CLK_TCK));
}

std::string Session::diagnostics() const {
  std::string d = "display " + server_.display() + ", window '" + window_ + "'\n";
  d += "--- standard output ---\n" + output();
  d += "--- standard error ---\n" + error_output();
  return d;
}

void ProgramTest::SetUp() {
  const std::string missing = missing_tools();
  if (!missing.empty()) GTEST_SKIP() << "needs " << missing;
  ASSERT_TRUE(session.server_ok());
}

void ProgramTest::start(const std::vector<std::string>& args) {
  // A failed ASSERT here returns from this helper, not from the test that called it; the test is
  // marked as failed but goes on.
  ASSERT_TRUE(session.start(kestrim_path(), args, dir.path)) << session.diagnostics();
  ASSERT_TRUE(session.find_window()) << session.diagnostics();
  ASSERT_TRUE(session.type("1"));
}

int ProgramTest::end_code(int timeout_ms) {
  int code = -1;
  EXPECT_TRUE(session.wait_exit(timeout_ms, &code)) << session.diagnostics();
  return code;
}

void ProgramTest::end() {
  ASSERT_TRUE(session.key("F7"));
  // Ending with F7 gives exit code 1 when the program is run directly; the MakeRun tests expect 0
  // for the same end through make.
  EXPECT_EQ(end_code(), 1);
}

}  // namespace e2e
