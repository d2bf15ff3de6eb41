/*
 * Puts up a small dialog with plain Xlib calls, over a display connection of its own that lasts
 * only as long as the box. The text is first cut into lines, because the line count and the widest
 * line decide the window size and the button position. A loop then alternates between draining X
 * events and sleeping in poll until a key, a click, the close button, a quit request or the
 * deadline ends it. Drawing happens only in answer to Expose events, from the measurements kept in
 * Box.
 */
#include "platform/backend/sdl/message_box.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace {

// The class the program's own window carries, so the desktop counts the box
// as the program's: in its task list, under its icon, by its rules.
char WINDOW_CLASS_NAME[] = "kestrim";

constexpr int PAD = 16;
constexpr int BUTTON_W = 80;
constexpr int BUTTON_H = 26;
constexpr size_t LINE_CHARS = 56;

// The text in lines of at most LINE_CHARS, broken at blanks where it can be.
std::vector<std::string> wrap(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    if (end - at > LINE_CHARS) {
      // The search starts one past the last character allowed, so a blank right after 56
      // characters still gives a full line. It can also run back into earlier lines, which blank >
      // at rules out. With 60 characters and the only blank at 50, the lines hold 50 and 9
      // characters; without a blank they hold 56 and 4.
      const size_t blank = text.rfind(' ', at + LINE_CHARS);
      end = blank != std::string::npos && blank > at ? blank : at + LINE_CHARS;
    }
    lines.push_back(text.substr(at, end - at));
    // The blanks and newlines at the break are dropped, so a run of newlines makes one break and
    // leaves no empty line between.
    at = end;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\n')) ++at;
  }
  // Empty text still gives one line, which keeps a row of height above the button.
  if (lines.empty()) lines.emplace_back();
  return lines;
}

struct Box {
  Display* display;
  Window window;
  GC gc;
  XFontStruct* font;
  std::vector<std::string> lines;
  int width, height;
  int button_x, button_y;
};

int line_height(const Box& box) { return box.font->ascent + box.font->descent + 2; }

void draw(const Box& box) {
  XClearWindow(box.display, box.window);
  const int lh = line_height(box);
  for (size_t i = 0; i < box.lines.size(); ++i) {
    const std::string& line = box.lines[i];
    // X places text by its baseline, hence the added ascent. With ascent 11 and descent 2 a line
    // takes 15 pixels, and the first baselines are at 27 and 42.
    XDrawString(box.display, box.window, box.gc, PAD,
                PAD + box.font->ascent + static_cast<int>(i) * lh, line.c_str(),
                static_cast<int>(line.size()));
  }
  XDrawRectangle(box.display, box.window, box.gc, box.button_x, box.button_y, BUTTON_W, BUTTON_H);
  const char ok[] = "OK";
  const int text_w = XTextWidth(box.font, ok, 2);
  XDrawString(box.display, box.window, box.gc, box.button_x + (BUTTON_W - text_w) / 2,
              box.button_y + (BUTTON_H + box.font->ascent - box.font->descent) / 2, ok, 2);
  XFlush(box.display);
}

// Both edges count as inside, since XDrawRectangle draws an outline one pixel wider and higher
// than the size it is given.
bool on_button(const Box& box, int x, int y) {
  return x >= box.button_x && x <= box.button_x + BUTTON_W && y >= box.button_y &&
         y <= box.button_y + BUTTON_H;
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
  int widest = BUTTON_W;
  for (const std::string& line : box.lines)
    widest = std::max(widest, XTextWidth(box.font, line.c_str(), static_cast<int>(line.size())));
  box.width = widest + 2 * PAD;
  box.height = PAD + static_cast<int>(box.lines.size()) * line_height(box) + PAD + BUTTON_H + PAD;
  box.button_x = (box.width - BUTTON_W) / 2;
  box.button_y = box.height - PAD - BUTTON_H;
  // A box larger than the display starts at 0, which keeps its top left corner visible.
  const int x = std::max(0, (DisplayWidth(d, screen) - box.width) / 2);
  const int y = std::max(0, (DisplayHeight(d, screen) - box.height) / 2);
  box.window = XCreateSimpleWindow(d, RootWindow(d, screen), x, y, static_cast<unsigned>(box.width),
                                   static_cast<unsigned>(box.height), 1, BlackPixel(d, screen),
                                   WhitePixel(d, screen));
  XStoreName(d, box.window, title);
  XChangeProperty(d, box.window, XInternAtom(d, "_NET_WM_NAME", False),
                  XInternAtom(d, "UTF8_STRING", False), 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(title),
                  static_cast<int>(std::strlen(title)));
  XClassHint class_hint = {WINDOW_CLASS_NAME, WINDOW_CLASS_NAME};
  XSetClassHint(d, box.window, &class_hint);
  set_atom_property(d, box.window, "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DIALOG");
  XSizeHints* size = XAllocSizeHints();
  if (size) {
    size->flags = PPosition | PMinSize | PMaxSize;
    size->x = x;
    size->y = y;
    // Equal minimum and maximum ask the window manager for a fixed size; the layout is computed
    // only once.
    size->min_width = size->max_width = box.width;
    size->min_height = size->max_height = box.height;
    XSetWMNormalHints(d, box.window, size);
    XFree(size);
  }
  // Without this protocol a window manager typically closes the window by cutting the connection,
  // which Xlib treats as fatal for the process.
  Atom delete_window = XInternAtom(d, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(d, box.window, &delete_window, 1);
  // Events are selected before the window is mapped, or the first Expose, and with it the first
  // drawing, could be missed.
  XSelectInput(d, box.window, ExposureMask | KeyPressMask | ButtonReleaseMask);
  box.gc = XCreateGC(d, box.window, 0, nullptr);
  XSetForeground(d, box.gc, BlackPixel(d, screen));
  XSetFont(d, box.gc, box.font->fid);
  XMapRaised(d, box.window);
  XFlush(d);
}

// Handles the events that have come; true once the box is to close.
bool handle_events(const Box& box) {
  const Atom delete_window = XInternAtom(box.display, "WM_DELETE_WINDOW", False);
  // The queue must be emptied before the caller polls: events Xlib has already read no longer make
  // the socket readable.
  while (XPending(box.display) > 0) {
    XEvent event;
    XNextEvent(box.display, &event);
    switch (event.type) {
      case Expose:
        // count tells how many Expose events follow; draw repaints everything, so once at the last
        // is enough.
        if (event.xexpose.count == 0) draw(box);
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
      case ClientMessage:
        if (static_cast<Atom>(event.xclient.data.l[0]) == delete_window) return true;
        break;
      default: break;
    }
  }
  return false;
}

}  // namespace

bool show_message_box(const char* title, const char* text, int timeout_ms) {
  Display* d = XOpenDisplay(nullptr);
  if (!d) return false;
  Box box{};
  box.display = d;
  box.font = XLoadQueryFont(d, "fixed");
  if (!box.font) {
    XCloseDisplay(d);
    return false;
  }
  box.lines = wrap(text ? text : "");
  open_window(box, title ? title : "");
  using Clock = std::chrono::steady_clock;
  // The deadline is fixed once, so events that arrive do not prolong the box.
  const Clock::time_point until = Clock::now() + std::chrono::milliseconds(timeout_ms);
  // A terminal signal breaks the wait below with EINTR and leaves the quit
  // request that ends the box; the display going away ends it as well.
  while (!platform_quit_requested() && !handle_events(box)) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    // Leaving here also keeps a negative time from poll, which would take it as no limit.
    if (left <= 0) break;
    pollfd watch = {ConnectionNumber(d), POLLIN, 0};
    const int ready = poll(&watch, 1, static_cast<int>(left));
    if (ready > 0 && (watch.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) break;
  }
  XFreeGC(d, box.gc);
  XDestroyWindow(d, box.window);
  XFreeFont(d, box.font);
  XCloseDisplay(d);
  return true;
}
