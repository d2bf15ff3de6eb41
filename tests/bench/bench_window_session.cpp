// The figures a user of the real window feels, taken from outside the
// program as the X server sees it: the real kestrim binary in a window at
// scale 2 on an X server of the benchmarks' own, every picture it puts on the
// screen seen as it lands (the server's damage reports), keys sent to its
// window as a desktop sends them.
//
//   first_frame_ms kestrim MEDIAN bare_sdl MEDIAN   exec to the first complete frame
//   ratio first_frame VALUE                         bare / kestrim
//   first_frame_has_greeting yes|no
//   question_cycle_ms MEDIAN                        Enter to the reply on screen
//   help_open_ms MEDIAN  help_close_ms MEDIAN       F1 and X to the last picture
//   idle_cpu_percent VALUE  idle_wakeups_per_s VALUE  at the question prompt
//   peak_memory_kib kestrim_window_x2 VALUE  bare_sdl_window_x2 VALUE
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>
#include <dirent.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_display.h"
#include "bench_registry.h"

namespace {

constexpr int kScale = 2;
// Each figure is the median of this many runs.
int runs() { return bench::quick ? 1 : 5; }

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  bool meets(const Rect& o) const {
    return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h;
  }
};

// Screen areas of the program, in screen pixels: the conversation window
// (where replies land), the clock box's digits (which change every second
// and are no part of any answer) and the size of the pointer.
constexpr Rect kConversation = {12, 50, 455, 145};
constexpr Rect kClockDigits = {488, 304, 64, 16};
constexpr Rect kPointer = {0, 0, 11, 17};

double median(std::vector<double> v) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// What the X server reports of one display: windows appearing and every
// area drawn, each with the moment it arrived here.
class Watch {
 public:
  explicit Watch(const bench::Display& display) {
    dpy_ = XOpenDisplay(display.display().c_str());
    if (!dpy_) return;
    int error_base;
    if (!XDamageQueryExtension(dpy_, &damage_event_, &error_base)) {
      XCloseDisplay(dpy_);
      dpy_ = nullptr;
      return;
    }
    root_ = DefaultRootWindow(dpy_);
    XSelectInput(dpy_, root_, SubstructureNotifyMask);
    damage_ = XDamageCreate(dpy_, root_, XDamageReportRawRectangles);
    XSync(dpy_, False);
  }
  ~Watch() {
    if (!dpy_) return;
    XDamageDestroy(dpy_, damage_);
    XCloseDisplay(dpy_);
  }
  bool ok() const { return dpy_ != nullptr; }

  // Forgets what came so far.
  void drain() {
    XSync(dpy_, False);
    Rect r;
    double t;
    while (next(0, &r, &t)) {
    }
  }

  // The next area drawn (root coordinates) within wait_ms; false when none.
  bool next(double wait_ms, Rect* area, double* at) {
    const double until = bench::now_ms() + wait_ms;
    for (;;) {
      while (XPending(dpy_)) {
        XEvent e;
        XNextEvent(dpy_, &e);
        const double t = bench::now_ms();
        if (e.type == damage_event_ + XDamageNotify) {
          const auto* d = reinterpret_cast<XDamageNotifyEvent*>(&e);
          *area = {d->area.x, d->area.y, d->area.width, d->area.height};
          *at = t;
          return true;
        }
        if (e.type == MapNotify) window_ = e.xmap.window;
      }
      const double left = until - bench::now_ms();
      if (left <= 0) return false;
      pollfd p = {ConnectionNumber(dpy_), POLLIN, 0};
      poll(&p, 1, static_cast<int>(left) + 1);
    }
  }

  // The program's window once it is mapped, and where it lies.
  bool window_rect(Rect* r) {
    if (!window_) return false;
    XWindowAttributes a;
    if (!XGetWindowAttributes(dpy_, window_, &a)) return false;
    *r = {a.x, a.y, a.width, a.height};
    return true;
  }

  // A key pressed and let go, sent to the window as a desktop would.
  void key(KeySym sym, bool shift = false) {
    XKeyEvent k = {};
    k.display = dpy_;
    k.window = window_;
    k.root = root_;
    k.same_screen = True;
    k.x = k.y = 1;
    k.x_root = k.y_root = 1;
    k.keycode = XKeysymToKeycode(dpy_, sym);
    k.state = shift ? ShiftMask : 0;
    k.type = KeyPress;
    XSendEvent(dpy_, window_, True, KeyPressMask, reinterpret_cast<XEvent*>(&k));
    k.type = KeyRelease;
    XSendEvent(dpy_, window_, True, KeyReleaseMask, reinterpret_cast<XEvent*>(&k));
    XFlush(dpy_);
  }

  // Pixels of the window's area in one colour.
  int count_colour(const Rect& window, const Rect& screen_area, unsigned long rgb) {
    XImage* img =
        XGetImage(dpy_, root_, window.x + screen_area.x * kScale, window.y + screen_area.y * kScale,
                  screen_area.w * kScale, screen_area.h * kScale, AllPlanes, ZPixmap);
    if (!img) return -1;
    int n = 0;
    for (int y = 0; y < img->height; ++y)
      for (int x = 0; x < img->width; ++x) n += (XGetPixel(img, x, y) & 0xFFFFFF) == rgb;
    XDestroyImage(img);
    return n;
  }

  ::Display* dpy_ = nullptr;

 private:
  int damage_event_ = 0;
  Window root_ = 0;
  Window window_ = 0;
  Damage damage_ = 0;
};

// The screen area (screen pixels) as window pixels at the root.
Rect on_root(const Rect& window, const Rect& a) {
  return {window.x + a.x * kScale, window.y + a.y * kScale, a.w * kScale, a.h * kScale};
}

// Waits until nothing but the clock is drawn for quiet_ms; the moment of the
// last other drawing, or -1 when there was none before the limit.
double settled(Watch& watch, const Rect& window, double quiet_ms, double limit_ms) {
  const Rect clock = on_root(window, kClockDigits);
  const double until = bench::now_ms() + limit_ms;
  double last = -1;
  Rect r;
  double t;
  while (bench::now_ms() < until) {
    if (!watch.next(quiet_ms, &r, &t)) return last;
    // The pointer's own area is drawn again with every picture the window
    // shows; alone it is no part of what a key brought.
    const bool pointer = r.w <= kPointer.w * kScale && r.h <= kPointer.h * kScale;
    if (!r.meets(clock) && !pointer) last = t;
  }
  return last;
}

// The first drawing after now that meets area; -1 when none came in time.
double first_drawing_in(Watch& watch, const Rect& area, double limit_ms) {
  const double until = bench::now_ms() + limit_ms;
  Rect r;
  double t;
  while (watch.next(until - bench::now_ms(), &r, &t)) {
    if (r.meets(area)) return t;
  }
  return -1;
}

struct RunDir {
  std::string path;
  RunDir() {
    char templ[] = "/tmp/kestrim-bench-run-XXXXXX";
    if (!mkdtemp(templ)) return;
    path = templ;
    std::error_code ignored;
    for (const auto& f : std::filesystem::directory_iterator(KESTRIM_BENCH_DATA_DIR, ignored)) {
      std::filesystem::copy(f.path(), path + "/" + f.path().filename().string(), ignored);
    }
  }
  ~RunDir() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }
};

// A process's peak resident set in KiB, from the kernel's own count.
long peak_kib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return -1;
}

// Processor ticks and context switches (each a wake-up) of all its threads.
struct Usage {
  double cpu_s = 0;
  long switches = 0;
};
Usage usage_of(pid_t pid) {
  Usage u;
  const std::string base = "/proc/" + std::to_string(pid) + "/task";
  std::error_code ignored;
  for (const auto& task : std::filesystem::directory_iterator(base, ignored)) {
    // Nanoseconds on a processor, to the nanosecond (the tick counts of
    // stat are too coarse for a process that hardly runs).
    std::ifstream schedstat(task.path() / "schedstat");
    double on_cpu_ns = 0;
    if (schedstat >> on_cpu_ns) u.cpu_s += on_cpu_ns / 1e9;
    std::ifstream status(task.path() / "status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0 ||
          line.rfind("nonvoluntary_ctxt_switches:", 0) == 0) {
        u.switches += std::atol(line.c_str() + line.find(':') + 1);
      }
    }
  }
  return u;
}

// Exec to the first drawing that covers the whole window; -1 on failure.
double first_frame(Watch& watch, const bench::Display& display,
                   const std::vector<std::string>& argv, const std::string& cwd, pid_t* pid,
                   Rect* window) {
  watch.drain();
  const double start = bench::now_ms();
  *pid = bench::start_program(argv, cwd, display);
  if (*pid < 0) return -1;
  Rect r;
  double t;
  while (watch.next(start + 15000 - bench::now_ms(), &r, &t)) {
    if (!watch.window_rect(window)) continue;
    if (r.w * r.h >= window->w * window->h * 9 / 10) return t - start;
  }
  return -1;
}

void type_question(Watch& watch, const std::string& text) {
  for (char c : text) {
    const bool upper = c >= 'A' && c <= 'Z';
    KeySym sym = c == ' ' ? XK_space : static_cast<KeySym>(upper ? c - 'A' + 'a' : c);
    watch.key(sym, upper);
    // Each key is taken in before the next, as a quick typist's would be.
    struct timespec pause = {0, 3 * 1000 * 1000};
    nanosleep(&pause, nullptr);
  }
}

bool report_window_session() {
  bench::Display display(1280, 1024);
  if (!display.ok()) {
    std::fprintf(stderr, "no X server (Xvfb) for the window figures\n");
    return false;
  }
  Watch watch(display);
  if (!watch.ok()) {
    std::fprintf(stderr, "no damage reports from the X server\n");
    return false;
  }
  const std::string bare = KESTRIM_BENCH_BARE_WINDOW;
  std::vector<double> kestrim_ms, bare_ms;
  bool greeting = true;
  long bare_peak = -1;
  for (int run = 0; run < runs(); ++run) {
    RunDir dir;
    pid_t pid;
    Rect window;
    const double k = first_frame(watch, display, {KESTRIM_BENCH_PROGRAM}, dir.path, &pid, &window);
    // The greeting is red in the conversation window.
    if (k >= 0 && watch.count_colour(window, kConversation, 0xFF0000) < 100) greeting = false;
    bench::end_program(pid);
    const double b = first_frame(watch, display, {bare}, "", &pid, &window);
    bare_peak = std::max(bare_peak, peak_kib(pid));
    bench::end_program(pid);
    if (k < 0 || b < 0) {
      std::fprintf(stderr, "no first frame seen\n");
      return false;
    }
    kestrim_ms.push_back(k);
    bare_ms.push_back(b);
  }
  std::printf("first_frame_ms kestrim %.1f bare_sdl %.1f\n", median(kestrim_ms), median(bare_ms));
  std::printf("ratio first_frame %.4f\n", median(bare_ms) / median(kestrim_ms));
  std::printf("first_frame_has_greeting %s\n", greeting ? "yes" : "no");
  std::fflush(stdout);

  // One session through the welcome to the question prompt.
  RunDir dir;
  pid_t pid;
  Rect window;
  if (first_frame(watch, display, {KESTRIM_BENCH_PROGRAM}, dir.path, &pid, &window) < 0)
    return false;
  watch.key(XK_1);  // ends the welcome; no question takes a digit
  settled(watch, window, 1500, 20000);

  const Usage idle_from = usage_of(pid);
  const double idle_start = bench::now_ms();
  struct timespec idle = {3, 0};
  nanosleep(&idle, nullptr);
  const Usage idle_to = usage_of(pid);
  const double idle_s = (bench::now_ms() - idle_start) / 1000;
  std::printf("idle_cpu_percent %.4f\n", 100 * (idle_to.cpu_s - idle_from.cpu_s) / idle_s);
  std::printf("idle_wakeups_per_s %.2f\n", (idle_to.switches - idle_from.switches) / idle_s);
  std::fflush(stdout);

  const Rect conversation = on_root(window, kConversation);
  std::vector<double> cycles;
  for (int run = 0; run < runs(); ++run) {
    type_question(watch, "WHERE Is VELUNDRA AND HOW FAR Is iT NOW");
    settled(watch, window, 300, 5000);
    const double enter = bench::now_ms();
    watch.key(XK_Return);
    const double shown = first_drawing_in(watch, conversation, 5000);
    if (shown >= 0) cycles.push_back(shown - enter);
    settled(watch, window, 300, 5000);
  }
  const double cycle = median(cycles);
  std::printf("question_cycle_ms %.3f\n", cycle);
  std::fflush(stdout);

  std::vector<double> opens, closes;
  for (int run = 0; run < runs(); ++run) {
    double t = bench::now_ms();
    watch.key(XK_F1);
    double last = settled(watch, window, 600, 10000);
    if (last >= 0) opens.push_back(last - t);
    t = bench::now_ms();
    watch.key(XK_x);
    last = settled(watch, window, 600, 10000);
    if (last >= 0) closes.push_back(last - t);
  }
  std::printf("help_open_ms %.1f help_close_ms %.1f\n", median(opens), median(closes));

  std::printf("peak_memory_kib kestrim_window_x2 %ld\n", peak_kib(pid));
  std::printf("peak_memory_kib bare_sdl_window_x2 %ld\n", bare_peak);
  bench::end_program(pid, 10000);
  return !cycles.empty() && !opens.empty() && !closes.empty();
}

}  // namespace

KESTRIM_REPORT(window_session, report_window_session);
