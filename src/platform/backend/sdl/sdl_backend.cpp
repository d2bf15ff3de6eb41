#include "platform/backend/sdl/sdl_backend.h"

#include <SDL.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#endif

#include "platform/backend.h"
#include "platform/backend/sdl/message_box.h"
#include "platform/backend/sdl/sdl_audio.h"
#include "platform/backend/sdl/sdl_keys.h"
#include "platform/backend/sdl/sdl_window.h"
#include "platform/mouse_driver.h"
#include "platform/platform.h"
#include "platform/steady_clock.h"

namespace {

using Clock = std::chrono::steady_clock;

// Until the program first waits or shows its picture, what it draws is not
// shown: a start-up that draws its whole screen in a moment would otherwise
// show it half drawn (or black) first.
bool picture_started = false;

bool video_ready = false;
bool video_failed = false;
// The display went away for good: nothing may talk to it any more, so the
// window's services do nothing and waits are plain sleeps.
bool display_gone = false;

void plain_sleep(int ms) {
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

#if defined(SDL_VIDEO_DRIVER_X11)
// Called by the X library when the connection to the X server breaks (the
// server ended, or it closed the connection: xkill, a desktop's Force Quit).
// The library would end the process the moment this returned, so the
// program's own way out for a lost display runs from here and never returns.
int on_lost_connection(Display* display) {
  display_gone = true;
  char what[256];
  std::snprintf(what, sizeof what, "the connection to the display %s was closed",
                display ? XDisplayString(display) : "");
  platform_display_lost(what);
}
#endif

void watch_for_lost_display() {
#if defined(SDL_VIDEO_DRIVER_X11)
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver && std::strcmp(driver, "x11") == 0) XSetIOErrorHandler(on_lost_connection);
#endif
}

// Without a display SDL falls back to drivers that show nothing: a program
// running there would be seen by no one and could only be killed. They count
// as a display only when the user names one in SDL_VIDEODRIVER.
bool invisible_driver_not_asked_for() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0)) {
    return false;
  }
  const char* named = SDL_getenv("SDL_VIDEODRIVER");
  return !named || !*named;
}

// Says on standard error what keeps the window from opening; the adapter
// line on standard output is the program's own and says nothing of it.
void tell_no_display(const char* sdl_error) {
  const char* x_display = SDL_getenv("DISPLAY");
  const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
  const char* named = x_display && *x_display ? x_display : wayland;
  if (!named || !*named) {
    std::fprintf(stderr, "kestrim: no display to open the window on: DISPLAY is not set\n");
  } else {
    std::fprintf(stderr, "kestrim: the display %s cannot be opened: %s\n", named,
                 sdl_error && *sdl_error ? sdl_error : "it is not there or refused the connection");
  }
  std::fflush(stderr);
}

// The video subsystem, started once; false when there is no display.
bool start_video() {
  if (video_ready) return true;
  if (video_failed) return false;
  // A program that waits for questions should not keep the screen awake.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    tell_no_display(SDL_GetError());
    video_failed = true;
    return false;
  }
  if (invisible_driver_not_asked_for()) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    tell_no_display(nullptr);
    video_failed = true;
    return false;
  }
  video_ready = true;
  watch_for_lost_display();
  return true;
}

void stop_video() {
  if (!video_ready || display_gone) return;
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  video_ready = false;
}

void handle_event(const SDL_Event& event) {
  if (event.type == SDL_QUIT) {
    platform_request_quit();
    return;
  }
  if (sdl_window_event(event)) return;
  sdl_keyboard_event(event);
}

// Handles what is in SDL's queue without asking the window system for more;
// true when there was something.
bool take_events() {
  SDL_Event event;
  bool any = false;
  while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
    handle_event(event);
    any = true;
  }
  return any;
}

// Asking the window system for events is the dearest part of a poll. Where
// the connection can be watched, it is asked only when something arrived on
// it (or the window itself talked to it, which may have taken events off it),
// and once in a while regardless; elsewhere about once a millisecond.
Clock::time_point last_fetch;
uint64_t talks_at_fetch = 0;
constexpr auto FETCH_INTERVAL = std::chrono::milliseconds(1);
constexpr auto WATCHED_FETCH_INTERVAL = std::chrono::milliseconds(50);

bool fetch_events() {
  SDL_PumpEvents();
  last_fetch = Clock::now();
  talks_at_fetch = sdl_window_talks();
  return take_events();
}

bool connection_ready(int fd, int timeout_ms) {
  pollfd p = {fd, POLLIN, 0};
  return poll(&p, 1, timeout_ms) > 0;
}

bool fetch_needed() {
  const int fd = sdl_window_event_fd();
  const auto since = Clock::now() - last_fetch;
  if (fd < 0) return since >= FETCH_INTERVAL;
  return since >= WATCHED_FETCH_INTERVAL || sdl_window_talks() != talks_at_fetch ||
         connection_ready(fd, 0);
}

bool fetch_events_if_due() { return fetch_needed() ? fetch_events() : take_events(); }

// Waits up to ms for an event, handling what arrives; a change of the picture
// waiting for the next display refresh cuts the wait short.
void wait_for_events(int ms) {
  if (display_gone) {
    plain_sleep(ms);
    return;
  }
  if (!sdl_window_is_open()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    if (video_ready) fetch_events();
    return;
  }
  if (fetch_events_if_due()) {
    sdl_window_present_if_due();
    return;
  }
  sdl_window_present_if_due();
  const int due = sdl_window_ms_until_due();
  const int wait = due < 0 ? ms : std::min(ms, due);
  const int fd = sdl_window_event_fd();
  if (fd >= 0) {
    if (sdl_window_talks() != talks_at_fetch && fetch_events()) return;
    if (connection_ready(fd, wait)) fetch_events();
  } else {
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, wait)) handle_event(event);
    fetch_events();
  }
  sdl_window_present_if_due();
}

bool sdl_display_available() { return start_video(); }

bool sdl_open_display() {
  if (!start_video()) return false;
  if (!sdl_window_open()) return false;
  mouse_set_available(true);
  fetch_events();
  return true;
}

void sdl_close_display() {
  if (!display_gone) sdl_window_close();
  picture_started = false;
}

void sdl_pump() {
  if (!video_ready || display_gone) return;
  fetch_events_if_due();
  if (picture_started) sdl_window_present_if_due();
  sdl_audio_idle();
}

void sdl_sleep_ms(unsigned ms);

void sdl_present() {
  if (!video_ready || display_gone) return;
  picture_started = true;
  // A palette write that recolours pixels on the screen is a step of a fade:
  // it waits for its own display refresh, so that sixteen writes in a row are
  // seen one after the other. One that recolours nothing shown costs nothing.
  const int wait = sdl_window_fade_wait_ms();
  if (wait > 0) sdl_sleep_ms(static_cast<unsigned>(wait));
  sdl_window_present_if_due();
}

void sdl_idle_wait(int ms) {
  picture_started = true;
  if (ms <= 0) {
    sdl_pump();
    return;
  }
  wait_for_events(ms);
}

void sdl_sleep_ms(unsigned ms) {
  picture_started = true;
  const uint64_t until = steady_now_ms() + ms;
  sdl_pump();
  // A request to quit (the close button, a terminal signal, which breaks the
  // wait) cuts the pause short: the way out starts at once.
  for (uint64_t now = steady_now_ms(); now < until && !platform_quit_requested();
       now = steady_now_ms()) {
    wait_for_events(static_cast<int>(until - now));
  }
}

void sdl_tone(unsigned frequency) { sdl_audio_tone(frequency); }

void sdl_confine_pointer(int min_x, int min_y, int max_x, int max_y) {
  if (display_gone) return;
  sdl_window_confine(min_x, min_y, max_x, max_y);
}

void sdl_message_box(const char* title, const char* text) {
  // Without a display the box cannot be shown; the line on standard output
  // has said it already.
  if (!show_message_box(title, text)) std::fprintf(stderr, "kestrim: no message box: no display\n");
}

void sdl_message_box_beside(const char* title, const char* text) {
  show_message_box_beside(title, text);
}

void sdl_exit(int code) {
  // A box still standing has nothing left to stand beside.
  end_message_boxes();
  sdl_audio_close();
  if (display_gone) {
    // Closing the window or the video would talk to the lost display.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(code);
  }
  sdl_window_close();
  stop_video();
  SDL_Quit();
  std::fflush(stdout);
  std::exit(code);
}

const Backend backend = {
    .open_display = sdl_open_display,
    .close_display = sdl_close_display,
    .pump = sdl_pump,
    .present = sdl_present,
    .idle_wait = sdl_idle_wait,
    .now_ms = steady_now_ms,
    .sleep_ms = sdl_sleep_ms,
    .tone = sdl_tone,
    .confine_pointer = sdl_confine_pointer,
    .intercept_command = nullptr,
    .record_stdout = nullptr,
    .exit = sdl_exit,
    .display_available = sdl_display_available,
    .time_of_day = nullptr,
    .message_box = sdl_message_box,
    .message_box_beside = sdl_message_box_beside,
    .beats = true,
};

}  // namespace

void sdl_whole_pixels_only(bool only) { sdl_window_whole_pixels_only(only); }

const Backend* sdl_backend() {
  // The program's milliseconds count from here.
  steady_now_ms();
  return &backend;
}
