// Drives a program in a real window: each Session starts its own X server
// (Xvfb on a free display, so tests can run side by side), starts the program
// on it, finds its KESTRIM window, types and clicks with xdotool, takes
// screenshots, and waits for the program to end with its exit code and
// standard output. Nothing here waits without a time limit.
#pragma once
#include <gtest/gtest.h>
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/x_server.h"

namespace e2e {

// The programs and data of this build.
std::string kestrim_path();
std::string kestrim_text_path();  // kestrim-text, the terminal's program
std::string probe_path();
std::string build_dir();
std::string data_dir();  // what a run directory needs (build/data)

// Empty when Xvfb, xdotool and import are all there, else what is missing;
// tests skip with it.
std::string missing_tools();

// Environment changes: a name with a value sets it, with std::nullopt removes it.
using Env = std::vector<std::pair<std::string, std::optional<std::string>>>;

struct RunResult {
  bool started = false;
  bool timed_out = false;
  int exit_code = -1;  // 128 + signal when a signal ended it
  std::string out;     // standard output
};
// Runs a command to its end (killed after timeout_ms), standard output kept,
// standard error discarded. The environment is this process's with env added.
RunResult run(const std::vector<std::string>& argv, const Env& env = {}, int timeout_ms = 10000);

// A fresh directory under the system's temporary directory, removed with
// everything in it when the object goes (kept when KESTRIM_E2E_KEEP=1, for a
// look at the screenshots and output of a failed test).
struct TempDir {
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string path;
  std::string file(const std::string& name) const { return path + "/" + name; }
};
// A run directory seeded with build/data, as `make run` prepares it.
struct RunDir : TempDir {
  RunDir();
};
std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);
bool file_exists(const std::string& path);
bool ends_with(const std::string& s, const std::string& tail);

// True as soon as test() holds, asked every poll_ms; false when it still does
// not after timeout_ms.
bool eventually(const std::function<bool()>& test, int timeout_ms = 10000, int poll_ms = 50);

// The id of a window titled KESTRIM that is a dialog (a message box), looked
// for in the display's window tree, which holds it whether or not it has
// what a window manager would add; "" while there is none.
std::string message_box_window(const std::string& display);
// What a window's close button does: the window manager's request to close
// (WM_DELETE_WINDOW) sent to the window (its id in decimal or 0x hex).
bool ask_to_close(const std::string& display, const std::string& window);
// Whether window a lies above window b among the screen's top windows (ids in
// decimal or 0x hex).
bool stacked_above(const std::string& display, const std::string& a, const std::string& b);
// Whether the window says it is a dialog (_NET_WM_WINDOW_TYPE).
bool is_dialog(const std::string& display, const std::string& window);
// The window's WM_CLASS as xprop prints it.
std::string window_class(const std::string& display, const std::string& window);

// An X server of its own, without a window manager (support/x_server.h).
using ::XServer;

struct Rgb {
  uint8_t r, g, b;
  bool operator==(const Rgb&) const = default;
};
std::string to_string(const Rgb& c);
// The default palette's colour n (0..15) as the window shows it.
Rgb ega_colour(int n);

struct Geometry {
  int x = 0, y = 0, w = 0, h = 0;
};
// Where a window is on its screen, border included.
Geometry window_on_screen(const std::string& display, const std::string& window);
// Where the 640 x 480 picture sits in a window of the given size, centred:
// the largest whole-number scale that fits (or shrunk below 1); without
// whole_pixels the whole-number scale gives way, where it fills less than
// four fifths of the window's limiting side, to a picture filling that side.
struct Picture {
  double scale = 1;  // across
  int x = 0, y = 0;  // top left of the picture in the window
  int w = 0, h = 0;
};
Picture picture_in(const Geometry& window, bool whole_pixels = true);

// A screenshot of the window.
struct Screenshot {
  bool ok = false;
  Geometry window;
  Picture picture;
  int w = 0, h = 0;
  std::vector<Rgb> pixels;  // the window's pixels, row-major
  Rgb at(int wx, int wy) const { return pixels[static_cast<size_t>(wy) * w + wx]; }
  // The colour shown for screen pixel (x, y) of the picture.
  Rgb picture_pixel(int x, int y) const;
};
// Pixels of the conversation window shown in one colour.
int conversation_pixels(const Screenshot& shot, const Rgb& want);

// Stands in for a window manager for as long as it lives, to see what a
// program asks of one: full-screen requests (_NET_WM_STATE) of its windows.
class WindowManagerWatch {
 public:
  explicit WindowManagerWatch(const std::string& display);
  ~WindowManagerWatch();
  WindowManagerWatch(const WindowManagerWatch&) = delete;
  WindowManagerWatch& operator=(const WindowManagerWatch&) = delete;
  bool ok() const { return display_ != nullptr; }
  // Waits for the next full-screen request: 1 to enter full screen, 0 to
  // leave it, -1 when none came in time.
  int next_full_screen_request(int timeout_ms = 5000);

 private:
  void* display_ = nullptr;
};

class Session {
 public:
  // An X server with a screen of this size; the program starts with start().
  explicit Session(int screen_w = 1280, int screen_h = 1024, int dpi = 0);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  bool server_ok() const { return server_.ok(); }
  const std::string& display() const { return server_.display(); }

  // Starts the program on this server in cwd (empty: the current directory)
  // with SDL set for X11, no audio device and whole-number scales only (what
  // the window tests look at, pixel for pixel), plus env; env unsetting
  // KESTRIM_WHOLE_PIXELS gives the window's own sharp scales.
  bool start(const std::string& program, const std::vector<std::string>& args = {},
             const std::string& cwd = "", const Env& env = {});
  pid_t pid() const { return pid_; }

  // Waits for the window named KESTRIM (not a message box of the same
  // name); false after the timeout.
  bool find_window(int timeout_ms = 15000);
  const std::string& window_id() const { return window_; }
  Geometry geometry();
  Picture picture() { return picture_in(geometry(), whole_pixels_); }

  // Keys by X keysym names ("F1", "a", "Return", "ctrl+Home"), sent to the
  // window; text typed character by character.
  bool key(const std::vector<std::string>& keysyms);
  bool key(const std::string& keysym) { return key(std::vector<std::string>{keysym}); }
  bool type(const std::string& text);
  // A key held down until key_up; the X server repeats it meanwhile.
  bool key_down(const std::string& keysym);
  bool key_up(const std::string& keysym);
  // Mouse at screen pixel (x, y) of the picture, wherever the window shows it.
  bool move_to(int x, int y);
  bool click(int x, int y, int button = 1);
  // A click at window point (wx, wy).
  bool click_window_point(int wx, int wy, int button = 1);
  bool mouse_down(int button = 1);
  bool mouse_up(int button = 1);
  // The screen pixel under the real pointer; false when it is not over the
  // picture.
  bool pointer_position(int* x, int* y);
  // The window point (window coordinates) for a screen pixel.
  void picture_to_window(int x, int y, int* wx, int* wy);
  bool resize_window(int w, int h);
  // The smallest size the window asks the window manager to keep; false when
  // it asks for none.
  bool minimum_size(int* w, int* h);
  // The desktop's "are you still there" ping; true when the window answered
  // it within the time.
  bool ping(int timeout_ms = 5000);
  // A plain white window laid over the program's window, and taken away
  // again, which lays the picture bare.
  bool cover_window();
  void uncover_window();
  // What the close button does: the window manager's request to close.
  bool close_window();
  bool send_signal(int sig);
  // The display going away under the program: the X server ends, or it
  // closes the program's connection as xkill and a desktop's Force Quit do.
  void stop_server();
  bool kill_client();

  Screenshot screenshot();

  // Standard output so far, and waiting for a text to appear in it.
  std::string output() const;
  bool wait_output(const std::string& text, int timeout_ms = 10000);
  // Lines of output that begin with prefix, in order.
  std::vector<std::string> output_lines(const std::string& prefix = "") const;
  std::string error_output() const;
  // Waits for the program to end; false after the timeout (it keeps running).
  bool wait_exit(int timeout_ms, int* exit_code = nullptr);
  bool running();
  // Processor time the program has used so far, in seconds.
  double cpu_seconds() const;
  // Processor seconds the program uses over the next `seconds` of wall time:
  // a measurement over a fixed stretch, not a wait for something to happen.
  double cpu_seconds_over(double seconds) const;
  // Everything worth printing when a test fails: output, errors, window.
  std::string diagnostics() const;

 private:
  RunResult xdotool(const std::vector<std::string>& args, int timeout_ms = 10000);
  XServer server_;
  TempDir work_;
  pid_t pid_ = -1;
  bool exited_ = false;
  int exit_code_ = -1;
  std::string window_;
  bool whole_pixels_ = true;
  void* cover_display_ = nullptr;
};

// The program in a run directory of its own, on an X server of its own;
// skipped when the tools are missing.
struct ProgramTest : ::testing::Test {
  RunDir dir;
  Session session;
  void SetUp() override;
  // Starts the program and ends its welcome with a digit, which no question takes.
  void start(const std::vector<std::string>& args = {});
  // Waits for the program to end and gives its exit code.
  int end_code(int timeout_ms = 15000);
  // Ends the program with F7, which exits with code 1.
  void end();
};

}  // namespace e2e
