// The picture in the real window on a laptop's 1366 x 768 screen: the window
// opens larger than the picture, which fills it with sharp pixels (each
// screen pixel a block of n or n + 1 window pixels, the window pixel an edge
// falls in a mix of the two sides, every other exactly its colour), clicks
// land on the screen pixel a window pixel shows, and the whole-pixels
// setting (KESTRIM_WHOLE_PIXELS, --whole-pixels) keeps whole-number scales.
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "e2e_harness.h"

namespace {

using e2e::eventually;

const e2e::Env kSharp = {{"KESTRIM_WHOLE_PIXELS", std::nullopt}};

struct Golden {
  int w = 0, h = 0;
  std::vector<e2e::Rgb> px;
  e2e::Rgb at(int x, int y) const { return px[static_cast<size_t>(y) * w + x]; }
};

// The main screen as the headless machine draws it.
Golden golden_main_screen() {
  Golden g;
  SDL_Surface* loaded = IMG_Load(KESTRIM_SOURCE_DIR "/tests/golden/main_screen.png");
  if (!loaded) return g;
  SDL_Surface* rgb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB24, 0);
  SDL_FreeSurface(loaded);
  if (!rgb) return g;
  g.w = rgb->w;
  g.h = rgb->h;
  for (int y = 0; y < rgb->h; ++y) {
    const auto* row = static_cast<const uint8_t*>(rgb->pixels) + y * rgb->pitch;
    for (int x = 0; x < rgb->w; ++x) g.px.push_back({row[3 * x], row[3 * x + 1], row[3 * x + 2]});
  }
  SDL_FreeSurface(rgb);
  return g;
}

// The windows whose content depends on the run (the welcome, the messages,
// the clock), with a pixel's margin.
bool changing(int x, int y) {
  const int boxes[][4] = {
      {196, 49, 428, 154}, {196, 212, 428, 50}, {196, 286, 228, 112}, {460, 292, 120, 40}};
  for (const auto& b : boxes) {
    if (x >= b[0] - 1 && x <= b[0] + b[2] && y >= b[1] - 1 && y <= b[1] + b[3]) return true;
  }
  return false;
}

int distance(const e2e::Rgb& a, const e2e::Rgb& b) {
  return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

// Along one row (across) or column of the window through screen line
// `fixed`: each window pixel belongs to the screen pixel under its middle;
// one lying wholly in it shows exactly its colour, the one an edge falls in
// a mix of the two sides mostly of its own. Only screen pixels whose lines on
// either side have their colour are looked at (elsewhere the window pixel
// mixes those in too). Returns the number of mixed window pixels, or -1
// after reporting a fault.
int check_line(const e2e::Screenshot& shot, const Golden& g, int fixed, bool across) {
  const e2e::Picture& p = shot.picture;
  const int length = across ? p.w : p.h, screen_length = across ? 640 : 480;
  const double scale = static_cast<double>(length) / screen_length;
  const auto at = [&](int x, int y) { return g.at(x, y); };
  const auto steady = [&](int x, int y) {
    if (x < 0 || y < 0 || x >= 640 || y >= 480) return true;
    if (changing(x, y)) return false;
    if (across) return y > 0 && y < 479 && at(x, y - 1) == at(x, y) && at(x, y) == at(x, y + 1);
    return x > 0 && x < 639 && at(x - 1, y) == at(x, y) && at(x, y) == at(x + 1, y);
  };
  const int cross = static_cast<int>((fixed + 0.5) * (across ? p.h / 480.0 : p.w / 640.0));
  std::vector<int> counts(static_cast<size_t>(screen_length), 0);
  int mixed = 0;
  for (int i = 0; i < length; ++i) {
    const int s = std::min(screen_length - 1, (2 * i + 1) * screen_length / (2 * length));
    ++counts[static_cast<size_t>(s)];
    const int sx = across ? s : fixed, sy = across ? fixed : s;
    const int dx = across ? 1 : 0, dy = across ? 0 : 1;
    if (!steady(sx - dx, sy - dy) || !steady(sx, sy) || !steady(sx + dx, sy + dy)) continue;
    const e2e::Rgb got = across ? shot.at(p.x + i, p.y + cross) : shot.at(p.x + cross, p.y + i);
    const e2e::Rgb own = at(sx, sy);
    const int side = i < s * scale - 1e-9 ? -1 : i + 1 > (s + 1) * scale + 1e-9 ? 1 : 0;
    const std::string where = "window pixel " + std::to_string(i) + " (screen pixel " +
                              std::to_string(sx) + "," + std::to_string(sy) + ") of the line at " +
                              std::to_string(fixed);
    if (side == 0 || s + side < 0 || s + side >= screen_length) {
      if (!(got == own)) {
        ADD_FAILURE() << where << " shows " << e2e::to_string(got) << ", not "
                      << e2e::to_string(own);
        return -1;
      }
      continue;
    }
    const e2e::Rgb other = at(sx + side * dx, sy + side * dy);
    if (!(got == own)) ++mixed;
    if (distance(got, own) + distance(got, other) > distance(own, other) + 6 ||
        distance(got, own) > distance(got, other) + 6) {
      ADD_FAILURE() << where << " shows " << e2e::to_string(got) << ", not a mix of "
                    << e2e::to_string(own) << " with " << e2e::to_string(other);
      return -1;
    }
  }
  const int n = static_cast<int>(scale);
  for (int s = 0; s < screen_length; ++s) {
    const int c = counts[static_cast<size_t>(s)];
    if (c != n && c != n + 1) {
      ADD_FAILURE() << "screen pixel " << s << " of the line at " << fixed << " has " << c
                    << " window pixels";
      return -1;
    }
  }
  return mixed;
}

struct WindowScale : ::testing::Test {
  void SetUp() override {
    const std::string missing = e2e::missing_tools();
    if (!missing.empty()) GTEST_SKIP() << "needs " << missing;
  }
};

TEST_F(WindowScale, OnALaptopScreenTheWindowOpensLargerAndThePictureFillsItWithSharpPixels) {
  const Golden g = golden_main_screen();
  ASSERT_EQ(g.w, 640);
  e2e::RunDir dir;
  e2e::Session session(1366, 768);
  ASSERT_TRUE(session.start(e2e::kestrim_path(), {}, dir.path, kSharp)) << session.diagnostics();
  ASSERT_TRUE(session.find_window()) << session.diagnostics();
  ASSERT_TRUE(session.type("1"));
  // The arrow over the input screen, which is not compared.
  ASSERT_TRUE(session.move_to(600, 150));

  // Opened to use the screen: the picture fills the window's height, four
  // to three, well above a whole-number scale of 1.
  const e2e::Geometry window = session.geometry();
  EXPECT_GE(window.h, 700) << window.w << "x" << window.h;
  EXPECT_LE(window.h, 768);
  EXPECT_NEAR(window.w, window.h * 4.0 / 3, 1.0);

  // The main screen drawn, and every line looked at sharp.
  e2e::Screenshot shot;
  int mixed = 0;
  const int rows[] = {232, 300, 410}, columns[] = {24, 75, 190};
  ASSERT_TRUE(eventually([&] {
    shot = session.screenshot();
    if (!shot.ok || shot.picture.h < 700) return false;
    const e2e::Picture& p = shot.picture;
    const auto middle = [&](int sx, int sy) {
      return shot.at(p.x + static_cast<int>((sx + 0.5) * p.w / 640),
                     p.y + static_cast<int>((sy + 0.5) * p.h / 480));
    };
    // The HELP button's face and the frame's corner: the main screen is up.
    return middle(75, 226) == g.at(75, 226) && middle(5, 5) == g.at(5, 5);
  })) << session.diagnostics();
  EXPECT_GT(shot.picture.scale, 1.25);
  for (int y : rows) {
    const int m = check_line(shot, g, y, true);
    ASSERT_GE(m, 0) << "row " << y;
    mixed += m;
  }
  for (int x : columns) {
    const int m = check_line(shot, g, x, false);
    ASSERT_GE(m, 0) << "column " << x;
    mixed += m;
  }
  EXPECT_GT(mixed, 0) << "edges are mixed, not cut: the scale is not a whole number";
  ASSERT_TRUE(session.key("F7"));
  int code = -1;
  EXPECT_TRUE(session.wait_exit(15000, &code)) << session.diagnostics();
}

// The probe reports each change of the mouse driver's reading; a click on a
// window pixel reaches the screen pixel under that pixel's middle, also on
// the window pixels an edge between two screen pixels falls in.
TEST_F(WindowScale, AClickReachesTheScreenPixelTheWindowPixelShows) {
  e2e::Session session(1366, 768);
  ASSERT_TRUE(session.start(e2e::probe_path(), {"--hide-pointer"}, "", kSharp))
      << session.diagnostics();
  ASSERT_TRUE(session.find_window()) << session.diagnostics();
  ASSERT_TRUE(session.wait_output("ready\n")) << session.diagnostics();
  const e2e::Picture p = session.picture();
  ASSERT_GT(p.h, 600);
  const double sx = p.w / 640.0, sy = p.h / 480.0;
  // The first and last window pixels of screen pixels 100 and 101 across,
  // 50 and 51 down.
  const auto first = [](int s, double scale) {
    return static_cast<int>(std::ceil(s * scale - 0.5));
  };
  const auto last = [&](int s, double scale) { return first(s + 1, scale) - 1; };
  const struct {
    int wx, wy, x, y;
  } clicks[] = {
      {last(100, sx), first(50, sy), 100, 50},  {first(101, sx), first(50, sy), 101, 50},
      {first(100, sx), last(50, sy), 100, 50},  {first(100, sx), first(51, sy), 100, 51},
      {last(639, sx), last(479, sy), 639, 479}, {first(0, sx), first(0, sy), 0, 0},
  };
  for (const auto& c : clicks) {
    ASSERT_TRUE(session.click_window_point(p.x + c.wx, p.y + c.wy));
    const std::string want = "mouse 1 " + std::to_string(c.x) + " " + std::to_string(c.y) + "\n";
    EXPECT_TRUE(session.wait_output(want)) << "window pixel " << c.wx << "," << c.wy << "\n"
                                           << session.diagnostics();
  }
}

// KESTRIM_WHOLE_PIXELS and --whole-pixels: a whole-number scale, however
// much border it leaves; the program's own command line is left as it was.
TEST_F(WindowScale, TheWholePixelsSettingKeepsWholeNumberScales) {
  const Golden g = golden_main_screen();
  ASSERT_EQ(g.w, 640);
  const struct {
    std::vector<std::string> args;
    e2e::Env env;
  } ways[] = {{{}, {{"KESTRIM_WHOLE_PIXELS", "1"}}}, {{"--whole-pixels"}, kSharp}};
  for (const auto& way : ways) {
    SCOPED_TRACE(way.args.empty() ? "KESTRIM_WHOLE_PIXELS=1" : way.args.back());
    e2e::RunDir dir;
    e2e::Session session(1366, 768);
    ASSERT_TRUE(session.start(e2e::kestrim_path(), way.args, dir.path, way.env))
        << session.diagnostics();
    ASSERT_TRUE(session.find_window()) << session.diagnostics();
    const e2e::Geometry window = session.geometry();
    EXPECT_EQ(window.w, 640);
    EXPECT_EQ(window.h, 480);
    ASSERT_TRUE(session.type("1"));
    ASSERT_TRUE(session.move_to(600, 150));
    // Pixel for pixel the golden picture, outside the changing windows.
    EXPECT_TRUE(eventually([&] {
      const e2e::Screenshot shot = session.screenshot();
      if (!shot.ok || shot.w != 640) return false;
      for (int y = 0; y < 480; y += 3)
        for (int x = 0; x < 640; ++x)
          if (!changing(x, y) && !(shot.at(x, y) == g.at(x, y))) return false;
      return true;
    })) << session.diagnostics();
    ASSERT_TRUE(session.key("F7"));
    int code = -1;
    EXPECT_TRUE(session.wait_exit(15000, &code)) << session.diagnostics();
    EXPECT_EQ(code, 1) << "the program ran and ended as always";
  }
  // Beside it, any other switch is the program's, refused as always.
  e2e::RunDir dir;
  e2e::Session session(1366, 768);
  ASSERT_TRUE(session.start(e2e::kestrim_path(), {"--whole-pixels", "-x"}, dir.path, kSharp));
  int code = -1;
  ASSERT_TRUE(session.wait_exit(15000, &code)) << session.diagnostics();
  EXPECT_EQ(code, 2);
  EXPECT_NE(session.output().find("Not correct comand line key"), std::string::npos)
      << session.output();
}

}  // namespace
