#include "platform/backend/sdl/message_box.h"

#include <X11/Xatom.h>
#include <X11/Xft/Xft.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/fonts.h"
#include "platform/platform.h"

namespace {

// The class the program's own window carries, so the desktop counts the box
// as the program's: in its task list, under its icon, by its rules.
char WINDOW_CLASS_NAME[] = "kestrim";

// The text's size in points, at the screen's resolution.
constexpr double TEXT_POINTS = 10;
// The smallest text the box gives way to on a small screen, in pixels.
constexpr int SMALLEST_TEXT_PIXELS = 7;
// Lines no longer than this many line heights read well; a narrow screen
// makes them shorter.
constexpr int LINE_HEIGHTS_TO_A_LINE = 26;
// The line around the box, outside its own size.
constexpr int BORDER = 1;

// A UTF-8 continuation byte, which no line may begin with.
bool continues_character(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The longest start of word that fits, at least one character.
size_t fitting_part(std::string_view word, int width,
                    const std::function<int(std::string_view)>& measure) {
  size_t fits = 1;
  while (fits < word.size() && continues_character(word[fits])) ++fits;
  for (size_t n = fits + 1; n <= word.size(); ++n) {
    if (n < word.size() && continues_character(word[n])) continue;
    if (measure(word.substr(0, n)) > width) break;
    fits = n;
  }
  return fits;
}

void wrap_line(std::string_view line, int width,
               const std::function<int(std::string_view)>& measure,
               std::vector<std::string>* lines) {
  std::string current;
  size_t at = 0;
  bool any = false;
  while (at < line.size()) {
    if (line[at] == ' ') {
      ++at;
      continue;
    }
    size_t end = line.find(' ', at);
    if (end == std::string_view::npos) end = line.size();
    std::string_view word = line.substr(at, end - at);
    at = end;
    any = true;
    const std::string joined =
        current.empty() ? std::string(word) : current + " " + std::string(word);
    if (measure(joined) <= width) {
      current = joined;
      continue;
    }
    if (!current.empty()) lines->push_back(current);
    current.clear();
    // A word wider than the line (a long path) goes on in the next.
    while (measure(word) > width && word.size() > 1) {
      const size_t n = fitting_part(word, width, measure);
      if (n >= word.size()) break;
      lines->emplace_back(word.substr(0, n));
      word.remove_prefix(n);
    }
    current = word;
  }
  if (any) {
    lines->push_back(current);
  } else {
    lines->emplace_back();
  }
}

// What the box's text is drawn with: the desktop's sans through Xft where
// fontconfig gives one, else the program's own bitmap font, which is always
// there, enlarged by whole pixels.
struct BoxFont {
  XftFont* xft = nullptr;
  const uint8_t* bitmap = nullptr;
  int rows = 16;  // of a bitmap glyph, 8 across
  int scale = 1;
  int ascent(Display*) const { return xft ? xft->ascent : rows * scale; }
  int descent(Display*) const { return xft ? xft->descent : 0; }
};

int text_width(Display* d, const BoxFont& font, std::string_view s) {
  if (!font.xft) return static_cast<int>(s.size()) * 8 * font.scale;
  XGlyphInfo extents;
  XftTextExtentsUtf8(d, font.xft, reinterpret_cast<const FcChar8*>(s.data()),
                     static_cast<int>(s.size()), &extents);
  return extents.xOff;
}

struct Layout {
  int pad = 0, line_height = 0;
  int button_w = 0, button_h = 0;
  int width = 0, height = 0;
  std::vector<std::string> lines;
};

Layout lay_out(Display* d, const BoxFont& font, const std::string& text, int screen_w) {
  Layout l;
  const int em = font.ascent(d) + font.descent(d);
  l.pad = em;
  l.line_height = font.xft ? em + std::max(1, em / 6) : em;
  l.button_h = l.line_height + em / 2;
  l.button_w = std::max(text_width(d, font, "OK") + 2 * em, 5 * em);
  const int line_w =
      std::max(em, std::min(LINE_HEIGHTS_TO_A_LINE * em, screen_w - 2 * l.pad - 2 * BORDER));
  l.lines =
      message_box_lines(text, line_w, [&](std::string_view s) { return text_width(d, font, s); });
  int widest = l.button_w;
  for (const std::string& line : l.lines) widest = std::max(widest, text_width(d, font, line));
  l.width = widest + 2 * l.pad;
  l.height = l.pad + static_cast<int>(l.lines.size()) * l.line_height + l.pad + l.button_h + l.pad;
  return l;
}

// Dots per inch: the desktop's Xft.dpi where it sets one (that is how a
// desktop says its scale), else the screen's own size in millimetres.
double screen_dpi(Display* d, int screen) {
  if (const char* value = XGetDefault(d, "Xft", "dpi")) {
    const double dpi = std::strtod(value, nullptr);
    if (dpi >= 30 && dpi <= 1000) return dpi;
  }
  const int mm = DisplayHeightMM(d, screen);
  if (mm > 0) {
    const double dpi = DisplayHeight(d, screen) * 25.4 / mm;
    if (dpi >= 30 && dpi <= 1000) return dpi;
  }
  return 96;
}

XftFont* open_sans(Display* d, int screen, int pixels) {
  XftFont* font = XftFontOpen(d, screen, XFT_FAMILY, XftTypeString, "sans", XFT_PIXEL_SIZE,
                              XftTypeDouble, static_cast<double>(pixels), nullptr);
  // A font without letters (no font at all, or only symbols) is of no use.
  if (font && !XftCharExists(d, font, 'A')) {
    XftFontClose(d, font);
    font = nullptr;
  }
  return font;
}

// The font at the screen's resolution, made smaller while the box would not
// fit the screen; the smallest where none fits.
BoxFont choose_font(Display* d, int screen, const std::string& text, Layout* layout) {
  const int screen_w = DisplayWidth(d, screen), screen_h = DisplayHeight(d, screen);
  const auto fits = [&](const Layout& l) {
    return l.width + 2 * BORDER <= screen_w && l.height + 2 * BORDER <= screen_h;
  };
  const double dpi = screen_dpi(d, screen);
  const int wanted =
      std::max(SMALLEST_TEXT_PIXELS, static_cast<int>(std::lround(TEXT_POINTS * dpi / 72)));
  for (int pixels = wanted; pixels >= SMALLEST_TEXT_PIXELS; --pixels) {
    BoxFont font;
    font.xft = open_sans(d, screen, pixels);
    if (!font.xft) break;
    *layout = lay_out(d, font, text, screen_w);
    if (fits(*layout) || pixels == SMALLEST_TEXT_PIXELS) return font;
    XftFontClose(d, font.xft);
  }
  // The bitmap font is drawn 16 rows high at 96 dots per inch.
  BoxFont font;
  for (int scale = std::max(1, static_cast<int>(std::lround(dpi / 96))); scale >= 1; --scale) {
    font = BoxFont{nullptr, font_vga16, 16, scale};
    *layout = lay_out(d, font, text, screen_w);
    if (fits(*layout)) return font;
  }
  font = BoxFont{nullptr, font_vga8, 8, 1};
  *layout = lay_out(d, font, text, screen_w);
  return font;
}

struct Box {
  Display* display = nullptr;
  Window window = 0;
  GC gc = nullptr;
  BoxFont font;
  Layout layout;
  XftDraw* draw = nullptr;
  XftColor ink = {};
  bool ink_allocated = false;
  int button_x = 0, button_y = 0;
  bool stays_above = false;
  std::string text;
};

void draw_text(const Box& box, int x, int baseline, std::string_view s) {
  if (box.font.xft) {
    XftDrawStringUtf8(box.draw, &box.ink, box.font.xft, x, baseline,
                      reinterpret_cast<const FcChar8*>(s.data()), static_cast<int>(s.size()));
    return;
  }
  const int scale = box.font.scale, rows = box.font.rows;
  std::vector<XRectangle> dots;
  for (size_t i = 0; i < s.size(); ++i) {
    // The bitmap font is the PC's: other than ASCII it would show the wrong letters.
    const unsigned char c = static_cast<unsigned char>(s[i]) < 128 ? s[i] : '?';
    for (int r = 0; r < rows; ++r) {
      const uint8_t bits = box.font.bitmap[c * rows + r];
      for (int b = 0; b < 8; ++b) {
        if (!(bits & (0x80 >> b))) continue;
        dots.push_back({static_cast<short>(x + (static_cast<int>(i) * 8 + b) * scale),
                        static_cast<short>(baseline - (rows - r) * scale),
                        static_cast<unsigned short>(scale), static_cast<unsigned short>(scale)});
      }
    }
  }
  if (!dots.empty())
    XFillRectangles(box.display, box.window, box.gc, dots.data(), static_cast<int>(dots.size()));
}

void draw(const Box& box) {
  XClearWindow(box.display, box.window);
  const Layout& l = box.layout;
  const int ascent = box.font.ascent(box.display);
  for (size_t i = 0; i < l.lines.size(); ++i)
    draw_text(box, l.pad, l.pad + ascent + static_cast<int>(i) * l.line_height, l.lines[i]);
  XDrawRectangle(box.display, box.window, box.gc, box.button_x, box.button_y,
                 static_cast<unsigned>(l.button_w), static_cast<unsigned>(l.button_h));
  const int ok_w = text_width(box.display, box.font, "OK");
  const int text_h = ascent + box.font.descent(box.display);
  draw_text(box, box.button_x + (l.button_w - ok_w) / 2,
            box.button_y + (l.button_h - text_h) / 2 + ascent, "OK");
  XFlush(box.display);
}

bool on_button(const Box& box, int x, int y) {
  return x >= box.button_x && x <= box.button_x + box.layout.button_w && y >= box.button_y &&
         y <= box.button_y + box.layout.button_h;
}

void set_atom_property(Display* d, Window w, const char* property, const char* value) {
  // Xlib takes format 32 data as an array of longs, even where a long has 64 bits; an Atom is an
  // unsigned long, so its address can be passed as it is.
  const Atom atom = XInternAtom(d, value, False);
  XChangeProperty(d, w, XInternAtom(d, property, False), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&atom), 1);
}

void open_window(Box& box, const char* title) {
  Display* d = box.display;
  const int screen = DefaultScreen(d);
  const Layout& l = box.layout;
  box.button_x = (l.width - l.button_w) / 2;
  box.button_y = l.height - l.pad - l.button_h;
  const int x = std::max(0, (DisplayWidth(d, screen) - l.width - 2 * BORDER) / 2);
  const int y = std::max(0, (DisplayHeight(d, screen) - l.height - 2 * BORDER) / 2);
  box.window = XCreateSimpleWindow(d, RootWindow(d, screen), x, y, static_cast<unsigned>(l.width),
                                   static_cast<unsigned>(l.height), BORDER, BlackPixel(d, screen),
                                   WhitePixel(d, screen));
  XStoreName(d, box.window, title);
  XChangeProperty(d, box.window, XInternAtom(d, "_NET_WM_NAME", False),
                  XInternAtom(d, "UTF8_STRING", False), 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(title),
                  static_cast<int>(std::strlen(title)));
  XClassHint class_hint = {WINDOW_CLASS_NAME, WINDOW_CLASS_NAME};
  XSetClassHint(d, box.window, &class_hint);
  set_atom_property(d, box.window, "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DIALOG");
  if (box.stays_above) set_atom_property(d, box.window, "_NET_WM_STATE", "_NET_WM_STATE_ABOVE");
  XSizeHints* size = XAllocSizeHints();
  if (size) {
    size->flags = PPosition | PMinSize | PMaxSize;
    size->x = x;
    size->y = y;
    size->min_width = size->max_width = l.width;
    size->min_height = size->max_height = l.height;
    XSetWMNormalHints(d, box.window, size);
    XFree(size);
  }
  Atom delete_window = XInternAtom(d, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(d, box.window, &delete_window, 1);
  XSelectInput(d, box.window, ExposureMask | KeyPressMask | ButtonReleaseMask);
  // The program's window, mapped after the box, would cover it.
  if (box.stays_above) XSelectInput(d, RootWindow(d, screen), SubstructureNotifyMask);
  box.gc = XCreateGC(d, box.window, 0, nullptr);
  XSetForeground(d, box.gc, BlackPixel(d, screen));
  XSetLineAttributes(d, box.gc, static_cast<unsigned>(std::max(1, l.pad / 12)), LineSolid, CapButt,
                     JoinMiter);
  if (box.font.xft) {
    box.draw = XftDrawCreate(d, box.window, DefaultVisual(d, screen), DefaultColormap(d, screen));
    const XRenderColor black = {0, 0, 0, 0xFFFF};
    box.ink_allocated = XftColorAllocValue(d, DefaultVisual(d, screen), DefaultColormap(d, screen),
                                           &black, &box.ink) != 0;
    if (!box.draw || !box.ink_allocated) {
      // Without Xft's drawing the bitmap font still shows the text.
      if (box.draw) XftDrawDestroy(box.draw);
      box.draw = nullptr;
      XftFontClose(d, box.font.xft);
      box.font = BoxFont{nullptr, font_vga16, 16, 1};
      box.layout = lay_out(d, box.font, box.text, DisplayWidth(d, screen));
      box.button_x = (box.layout.width - box.layout.button_w) / 2;
      box.button_y = box.layout.height - box.layout.pad - box.layout.button_h;
      XResizeWindow(d, box.window, static_cast<unsigned>(box.layout.width),
                    static_cast<unsigned>(box.layout.height));
    }
  }
  XMapRaised(d, box.window);
  XFlush(d);
}

// Handles the events that have come; true once the box is to close.
bool handle_events(const Box& box) {
  const Atom protocols = XInternAtom(box.display, "WM_PROTOCOLS", False);
  const Atom delete_window = XInternAtom(box.display, "WM_DELETE_WINDOW", False);
  while (XPending(box.display) > 0) {
    XEvent event;
    XNextEvent(box.display, &event);
    switch (event.type) {
      case Expose:
        if (event.xexpose.window == box.window && event.xexpose.count == 0) draw(box);
        break;
      case KeyPress: {
        const KeySym key = XLookupKeysym(&event.xkey, 0);
        if (key == XK_Return || key == XK_KP_Enter || key == XK_Escape || key == XK_space)
          return true;
        break;
      }
      case ButtonRelease:
        if (event.xbutton.button == Button1 && on_button(box, event.xbutton.x, event.xbutton.y))
          return true;
        break;
      case MapNotify:
        if (box.stays_above && event.xmap.window != box.window)
          XRaiseWindow(box.display, box.window);
        break;
      case ClientMessage:
        if (event.xclient.message_type == protocols &&
            static_cast<Atom>(event.xclient.data.l[0]) == delete_window)
          return true;
        break;
      default: break;
    }
  }
  return false;
}

bool run_box(const char* title, const char* text, int timeout_ms, bool stays_above) {
  Display* d = XOpenDisplay(nullptr);
  if (!d) return false;
  Box box;
  box.display = d;
  box.stays_above = stays_above;
  box.text = text ? text : "";
  box.font = choose_font(d, DefaultScreen(d), box.text, &box.layout);
  open_window(box, title ? title : "");
  using Clock = std::chrono::steady_clock;
  const Clock::time_point until = Clock::now() + std::chrono::milliseconds(std::max(0, timeout_ms));
  // A terminal signal breaks the wait below with EINTR and leaves the quit
  // request that ends the box; the display going away ends it as well.
  while (!platform_quit_requested() && !handle_events(box)) {
    int wait = -1;
    if (timeout_ms >= 0) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
      if (left <= 0) break;
      wait = static_cast<int>(left);
    }
    pollfd watch = {ConnectionNumber(d), POLLIN, 0};
    const int ready = poll(&watch, 1, wait);
    if (ready > 0 && (watch.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) break;
  }
  if (box.ink_allocated)
    XftColorFree(d, DefaultVisual(d, DefaultScreen(d)), DefaultColormap(d, DefaultScreen(d)),
                 &box.ink);
  if (box.draw) XftDrawDestroy(box.draw);
  if (box.font.xft) XftFontClose(d, box.font.xft);
  XFreeGC(d, box.gc);
  XDestroyWindow(d, box.window);
  XCloseDisplay(d);
  return true;
}

// The processes of the boxes beside the window.
std::vector<pid_t> boxes_beside;

void reap_answered_boxes() {
  std::erase_if(boxes_beside, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) == pid; });
}

// Each box runs in a process of its own: its display connection and the
// fonts it opens are its own, and nothing of them stays in the program
// (fonts the font library keeps over from one box's display would garble
// the next one's). The process holds none of the program's files (the lock
// on its directory least of all) but keep_fd, ends with the program, and
// takes the signals as any program does. Its exit code: 0 when the box was
// shown, 1 when there was no display. -1 when no process can be made.
pid_t start_box_process(const char* title, const char* text, int timeout_ms, bool stays_above,
                        int keep_fd) {
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid != 0) return pid;
  if (keep_fd > 3) close_range(3, static_cast<unsigned>(keep_fd) - 1, 0);
  close_range(static_cast<unsigned>(std::max(keep_fd, 2)) + 1, ~0U, 0);
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (getppid() != parent) _exit(0);
  for (int sig = 1; sig < NSIG; ++sig) {
    if (sig != SIGKILL && sig != SIGSTOP) signal(sig, SIG_DFL);
  }
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  const bool shown = run_box(title, text, timeout_ms, stays_above);
  // Nobody waits to say it for a box beside the window.
  if (!shown && keep_fd < 0) std::fprintf(stderr, "kestrim: no message box: no display\n");
  _exit(shown ? 0 : 1);
}

void end_process(pid_t pid) {
  kill(pid, SIGTERM);
  while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

std::vector<std::string> message_box_lines(const std::string& text, int width,
                                           const std::function<int(std::string_view)>& measure) {
  std::vector<std::string> lines;
  size_t at = 0;
  for (;;) {
    const size_t end = text.find('\n', at);
    wrap_line(
        std::string_view(text).substr(at, end == std::string::npos ? std::string::npos : end - at),
        width, measure, &lines);
    if (end == std::string::npos) break;
    at = end + 1;
  }
  // A text that ends with a line break has no empty line after it.
  while (lines.size() > 1 && lines.back().empty()) lines.pop_back();
  return lines;
}

bool show_message_box(const char* title, const char* text, int timeout_ms) {
  // The box's process holds the pipe's end: the pipe ends when the box does.
  int done[2];
  if (pipe2(done, O_CLOEXEC) != 0) return run_box(title, text, timeout_ms, false);
  const pid_t pid = start_box_process(title, text, timeout_ms, false, done[1]);
  close(done[1]);
  if (pid < 0) {
    close(done[0]);
    return run_box(title, text, timeout_ms, false);
  }
  // A terminal signal breaks the wait with EINTR and leaves the quit request
  // that takes the box away.
  bool ended = false;
  while (!platform_quit_requested()) {
    pollfd watch = {done[0], POLLIN, 0};
    if (poll(&watch, 1, -1) > 0) {
      ended = true;
      break;
    }
  }
  close(done[0]);
  if (!ended) {
    end_process(pid);
    return true;
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return !(WIFEXITED(status) && WEXITSTATUS(status) == 1);
}

void show_message_box_beside(const char* title, const char* text) {
  reap_answered_boxes();
  const pid_t pid = start_box_process(title, text, -1, true, -1);
  if (pid > 0) {
    boxes_beside.push_back(pid);
    return;
  }
  // No process for it: the box is shown here, and holds the start a while.
  if (!show_message_box(title, text)) std::fprintf(stderr, "kestrim: no message box: no display\n");
}

void end_message_boxes() {
  for (const pid_t pid : boxes_beside) end_process(pid);
  boxes_beside.clear();
}
