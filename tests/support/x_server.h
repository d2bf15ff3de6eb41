// An X server of a test's or a benchmark's own: Xvfb on a display number the
// server picks itself (and writes back once it takes connections), so that
// any number run side by side; no window manager. It ends with the object.
#pragma once
#include <sys/types.h>

#include <string>

class XServer {
 public:
  // Waits up to 20 s for the server to take connections; ok() tells. A dpi
  // above 0 is the resolution the server tells its clients.
  XServer(int width, int height, int dpi = 0);
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;
  bool ok() const { return !display_.empty(); }
  // Ends the server now (the display is gone for its clients).
  void stop();
  const std::string& display() const { return display_; }  // ":N"
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
  int width_, height_;
};
