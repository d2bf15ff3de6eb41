#include "chip_art.h"

#include <cmath>
#include <cstdlib>

// Colours as the program sets its palette. 5 is the activity colour, black
// most of the time and red while answering: the picture uses it only for the
// lamp on the left antenna's tip, which so lights up while KESTRIM answers.
namespace {

enum : uint8_t {
  BLACK = 0,
  BLUE = 1,
  GREEN = 2,
  SHADOW = 3,  // the program's dark grey (13, 13, 13)
  RED = 4,     // pure red
  ACTIVITY = 5,
  BROWN = 6,
  LIGHT_GREY = 7,
  DARK_GREY = 8,
  LIGHT_BLUE = 9,
  LIGHT_GREEN = 10,
  LIGHT_CYAN = 11,
  LIGHT_RED = 12,
  LIGHT_MAGENTA = 13,
  YELLOW = 14,
  WHITE = 15,
};

// Ordered dithering threshold, 0..63.
int bayer8(int x, int y) {
  static const uint8_t m[8][8] = {
      {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
      {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
      {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
      {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21},
  };
  return m[y & 7][x & 7];
}

// Mix of two colours: t = 0 all a, t = 1 all b.
uint8_t dither(int x, int y, double t, uint8_t a, uint8_t b) {
  if (t <= 0) return a;
  if (t >= 1) return b;
  return bayer8(x, y) < static_cast<int>(t * 64) ? b : a;
}

// Gradient through a ramp of colours, t in 0..1.
uint8_t ramp(int x, int y, double t, const uint8_t* colours, int count) {
  if (t <= 0) return colours[0];
  if (t >= 1) return colours[count - 1];
  const double pos = t * (count - 1);
  const int i = static_cast<int>(pos);
  return dither(x, y, pos - i, colours[i], colours[i + 1]);
}

uint32_t hash(int x, int y) {
  uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return h;
}

struct Painter {
  ChipCanvas& c;
  void set(int x, int y, uint8_t colour) {
    if (x >= 0 && x < CHIP_W && y >= 0 && y < CHIP_H) c.px[y][x] = colour;
  }
  uint8_t get(int x, int y) const {
    if (x >= 0 && x < CHIP_W && y >= 0 && y < CHIP_H) return c.px[y][x];
    return BLACK;
  }
};

// Normalised distance from an ellipse's centre: < 1 inside.
double ellipse_d(double x, double y, double cx, double cy, double rx, double ry) {
  const double dx = (x - cx) / rx, dy = (y - cy) / ry;
  return std::sqrt(dx * dx + dy * dy);
}

// Signed distance to a rounded rectangle (negative inside).
double rounded_box_d(double x, double y, double cx, double cy, double hw, double hh, double r) {
  const double qx = std::fabs(x - cx) - (hw - r);
  const double qy = std::fabs(y - cy) - (hh - r);
  const double ox = qx > 0 ? qx : 0, oy = qy > 0 ? qy : 0;
  const double outside = std::sqrt(ox * ox + oy * oy);
  const double inside = qx > qy ? (qx < 0 ? qx : 0) : (qy < 0 ? qy : 0);
  return outside + inside - r;
}

double segment_d(double x, double y, double x1, double y1, double x2, double y2) {
  const double vx = x2 - x1, vy = y2 - y1;
  double t = ((x - x1) * vx + (y - y1) * vy) / (vx * vx + vy * vy);
  t = t < 0 ? 0 : (t > 1 ? 1 : t);
  const double dx = x - (x1 + t * vx), dy = y - (y1 + t * vy);
  return std::sqrt(dx * dx + dy * dy);
}

// Quadratic curve sampled finely; distance to the nearest sample.
double curve_d(double x, double y, double x1, double y1, double qx, double qy, double x2,
               double y2) {
  double best = 1e9;
  double px = x1, py = y1;
  for (int i = 1; i <= 24; ++i) {
    const double t = i / 24.0, u = 1 - t;
    const double nx = u * u * x1 + 2 * u * t * qx + t * t * x2;
    const double ny = u * u * y1 + 2 * u * t * qy + t * t * y2;
    const double d = segment_d(x, y, px, py, nx, ny);
    if (d < best) best = d;
    px = nx;
    py = ny;
  }
  return best;
}

// The chip's body.
constexpr double BODY_CX = 77, BODY_CY = 86, BODY_HW = 45, BODY_HH = 40, BODY_R = 9;

void paint_space(Painter& p) {
  static const uint8_t sky[] = {BLACK, BLACK, BLUE, BLUE};
  for (int y = 0; y < CHIP_H; ++y)
    for (int x = 0; x < CHIP_W; ++x) {
      const double t = (y + 0.35 * x) / (CHIP_H + 0.35 * CHIP_W) * 1.15 - 0.15;
      p.set(x, y, ramp(x, y, t, sky, 4));
    }
  // Stars: most faint, a few bright, some twinkling with rays.
  for (int y = 0; y < CHIP_H; ++y)
    for (int x = 0; x < CHIP_W; ++x) {
      const uint32_t h = hash(x, y);
      if (h % 1000 < 9)
        p.set(x, y, (h >> 12) % 3 == 0 ? LIGHT_GREY : DARK_GREY);
      else if (h % 1000 < 13)
        p.set(x, y, (h >> 12) % 2 == 0 ? WHITE : LIGHT_CYAN);
    }
  const int sparkles[][2] = {{14, 18}, {136, 64}, {22, 134}, {128, 146}, {40, 8}, {8, 78}};
  for (const auto& s : sparkles) {
    p.set(s[0], s[1], WHITE);
    for (int d = 1; d <= 2; ++d) {
      const uint8_t ray = d == 1 ? LIGHT_CYAN : LIGHT_BLUE;
      p.set(s[0] - d, s[1], ray);
      p.set(s[0] + d, s[1], ray);
      p.set(s[0], s[1] - d, ray);
      p.set(s[0], s[1] + d, ray);
    }
  }
}

// Velundra, the visitor's home, low in the top right corner, with a tilted ring.
void paint_velundra(Painter& p) {
  constexpr double cx = 142, cy = 13, r = 19;
  constexpr double tilt = -0.32;  // radians
  static const uint8_t lit[] = {WHITE, LIGHT_MAGENTA, LIGHT_MAGENTA, LIGHT_BLUE, BLUE, BLACK};
  const double ct = std::cos(tilt), st = std::sin(tilt);
  for (int y = 0; y < 60; ++y)
    for (int x = 90; x < CHIP_W; ++x) {
      const double rx = (x - cx) * ct + (y - cy) * st;
      const double ry = -(x - cx) * st + (y - cy) * ct;
      const double rd = ellipse_d(rx, ry, 0, 0, 31, 9);
      const bool on_ring = rd > 0.72 && rd < 1.0;
      const bool front = ry > 0;
      const double d = ellipse_d(x, y, cx, cy, r, r);
      if (on_ring && (front || d >= 1)) {
        // The ring catches the light on its near side.
        p.set(x, y, dither(x, y, (rx + 31) / 62.0 * 0.8 + (rd - 0.72) * 1.2, YELLOW, BROWN));
      } else if (d < 1) {
        // Light comes from the lower left, where the chip floats.
        const double lx = (x - (cx - 11)) / r, ly = (y - (cy + 9)) / r;
        const double t = std::sqrt(lx * lx + ly * ly) * 0.62;
        p.set(x, y, ramp(x, y, t, lit, 6));
      } else if (rd >= 1.0 && rd < 1.12 && (front || d >= 1)) {
        p.set(x, y, BLACK);
      }
    }
}

void paint_antennae(Painter& p) {
  struct Antenna {
    double x1, y1, qx, qy, x2, y2;
  };
  const Antenna antennae[] = {{60, 48, 56, 32, 44, 20}, {94, 48, 100, 36, 107, 27}};
  for (const Antenna& a : antennae) {
    const bool lamp = &a == &antennae[0];
    for (int y = 10; y < 50; ++y)
      for (int x = 30; x < 125; ++x) {
        const double d = curve_d(x, y, a.x1, a.y1, a.qx, a.qy, a.x2, a.y2);
        if (d < 1.0)
          p.set(x, y, LIGHT_GREY);
        else if (d < 2.0)
          p.set(x, y, BLACK);
      }
    // A glowing bead on the tip; on the left one the lamp: glass in the
    // activity colour with a glint, in a light grey holder that shows it is
    // there while it is dark.
    for (int y = 0; y < 40; ++y)
      for (int x = 25; x < 130; ++x) {
        const double d = ellipse_d(x, y, a.x2, a.y2, 5, 5);
        if (lamp && d < 1.25) {
          const bool glint = x == a.x2 - 2 && y == a.y2 - 2;
          p.set(x, y, d < 0.75 ? (glint ? WHITE : ACTIVITY) : d < 1 ? LIGHT_GREY : BLACK);
        } else if (lamp) {
          continue;
        } else if (d < 1) {
          const double lx = x - (a.x2 - 2), ly = y - (a.y2 - 2);
          const double t = std::sqrt(lx * lx + ly * ly) / 7.0;
          static const uint8_t bead[] = {WHITE, LIGHT_GREEN, LIGHT_GREEN, GREEN};
          p.set(x, y, ramp(x, y, t, bead, 4));
        } else if (d < 1.25) {
          p.set(x, y, BLACK);
        } else if (d < 2.0) {
          // A halo thinning outwards.
          if (bayer8(x, y) < static_cast<int>((2.0 - d) * 30)) p.set(x, y, GREEN);
        }
      }
  }
}

void paint_pins(Painter& p) {
  // Five gold pins on each side and four legs below.
  auto pin = [&](int x1, int y1, int x2, int y2, bool vertical) {
    for (int y = y1 - 1; y <= y2 + 1; ++y)
      for (int x = x1 - 1; x <= x2 + 1; ++x) {
        if (x < x1 || x > x2 || y < y1 || y > y2) {
          p.set(x, y, BLACK);
          continue;
        }
        const double t = vertical ? (x - x1) / double(x2 - x1) : (y - y1) / double(y2 - y1);
        static const uint8_t gold[] = {WHITE, YELLOW, YELLOW, BROWN, BROWN};
        p.set(x, y, ramp(x, y, t, gold, 5));
      }
  };
  for (int i = 0; i < 5; ++i) {
    const int y = 57 + i * 14;
    pin(22, y, 32, y + 5, false);
    pin(123, y, 133, y + 5, false);
  }
  for (int i = 0; i < 4; ++i) {
    const int x = 49 + i * 18;
    pin(x, 127, x + 5, 138, true);
    // Feet.
    pin(x - 2, 139, x + 7, 141, false);
  }
}

void paint_body(Painter& p) {
  static const uint8_t metal[] = {WHITE, LIGHT_GREY, LIGHT_GREY, DARK_GREY, DARK_GREY, SHADOW};
  for (int y = 0; y < CHIP_H; ++y)
    for (int x = 0; x < CHIP_W; ++x) {
      const double d = rounded_box_d(x, y, BODY_CX, BODY_CY, BODY_HW, BODY_HH, BODY_R);
      if (d > 1.0) continue;
      if (d > -0.5) {
        p.set(x, y, BLACK);
        continue;
      }
      // A soft light from the top left, brighter at the rim.
      const double u = (x - (BODY_CX - BODY_HW)) / (2 * BODY_HW);
      const double v = (y - (BODY_CY - BODY_HH)) / (2 * BODY_HH);
      double t = 0.18 + 0.55 * (0.45 * u + 0.55 * v);
      if (d > -2.5) {
        // Bevel: bright on the top and left edges, dark on the others.
        const bool lit_edge = (y - BODY_CY) * 0.9 + (x - BODY_CX) < 0;
        t = lit_edge ? 0.0 : 0.95;
      }
      p.set(x, y, ramp(x, y, t, metal, 6));
    }
  // Traces from the side pins, ending in vias.
  for (int i = 0; i < 5; ++i) {
    if (i == 2) continue;
    const int y = 59 + i * 14;
    for (int x = 34; x < 40; ++x) p.set(x, y, SHADOW);
    for (int x = 115; x < 121; ++x) p.set(x, y, SHADOW);
    p.set(40, y, BROWN);
    p.set(114, y, BROWN);
  }
  // The maker's notch of a chip, top middle.
  for (int y = 46; y < 52; ++y)
    for (int x = 70; x < 85; ++x) {
      const double d = ellipse_d(x, y, 77, 46, 6, 5);
      if (d < 0.8)
        p.set(x, y, SHADOW);
      else if (d < 1.0)
        p.set(x, y, y > 47 ? WHITE : DARK_GREY);
    }
}

void paint_face(Painter& p) {
  // Cheeks.
  for (int y = 90; y < 115; ++y)
    for (int x = 36; x < 120; ++x) {
      const double d = std::fmin(ellipse_d(x, y, 47, 103, 8, 5), ellipse_d(x, y, 107, 103, 8, 5));
      if (d < 1 && bayer8(x, y) < static_cast<int>((1 - d) * 90)) p.set(x, y, LIGHT_RED);
    }
  // Eyes: big, wide open, looking up and to the side at something new.
  struct Eye {
    double cx, cy;
  };
  const Eye eyes[] = {{60, 82}, {94, 82}};
  for (const Eye& e : eyes) {
    for (int y = 60; y < 104; ++y)
      for (int x = 40; x < 115; ++x) {
        const double d = ellipse_d(x, y, e.cx, e.cy, 11.5, 13.5);
        if (d >= 1.18) continue;
        if (d >= 1.0) {
          p.set(x, y, BLACK);
          continue;
        }
        // The white, shaded towards the lower right.
        const double sh = ((x - e.cx) * 0.5 + (y - e.cy)) / 13.5;
        uint8_t colour = dither(x, y, (sh - 0.2) * 1.4, WHITE, LIGHT_GREY);
        const double ix = e.cx + 3.5, iy = e.cy - 4;
        const double di = ellipse_d(x, y, ix, iy, 6.5, 7.5);
        if (di < 1.0) {
          static const uint8_t iris[] = {LIGHT_CYAN, LIGHT_BLUE, LIGHT_BLUE, BLUE};
          colour = ramp(x, y, ellipse_d(x, y, ix - 1, iy + 3, 9, 9), iris, 4);
          if (di > 0.86) colour = BLUE;
          if (ellipse_d(x, y, ix + 0.5, iy - 0.5, 3.4, 3.8) < 1.0) colour = BLACK;
        }
        p.set(x, y, colour);
      }
    // Glints.
    const int gx = static_cast<int>(e.cx + 1), gy = static_cast<int>(e.cy - 7);
    p.set(gx, gy, WHITE);
    p.set(gx + 1, gy, WHITE);
    p.set(gx, gy + 1, WHITE);
    p.set(gx + 1, gy + 1, WHITE);
    p.set(gx + 5, gy + 6, WHITE);
  }
  // Brows: the left one raised high, the right one tilted, a questioning look.
  for (int y = 56; y < 72; ++y)
    for (int x = 42; x < 112; ++x) {
      const double l = curve_d(x, y, 48, 66, 57, 56, 69, 62);
      const double r = curve_d(x, y, 84, 65, 95, 61, 106, 64);
      if (std::fmin(l, r) < 1.3) p.set(x, y, BLACK);
    }
  // A small round mouth, about to ask something.
  for (int y = 100; y < 122; ++y)
    for (int x = 68; x < 88; ++x) {
      const double d = ellipse_d(x, y, 77, 110, 4.5, 5.5);
      if (d < 0.72)
        p.set(x, y, ellipse_d(x, y, 77, 113, 3.5, 2.2) < 1 ? RED : BLACK);
      else if (d < 1.0)
        p.set(x, y, BLACK);
      else if (d < 1.25 && y > 111)
        p.set(x, y, LIGHT_GREY);
    }
}

void paint_glow_below(Painter& p) {
  // A faint shadow in the starlight under the floating chip.
  for (int y = 143; y < CHIP_H; ++y)
    for (int x = 20; x < 135; ++x) {
      const double d = ellipse_d(x, y, 77, 149, 48, 5);
      if (d < 1 && bayer8(x, y) < static_cast<int>((1 - d) * 60)) p.set(x, y, SHADOW);
    }
}

}  // namespace

void paint_chip_art(ChipCanvas& canvas) {
  Painter p{canvas};
  paint_space(p);
  paint_velundra(p);
  paint_glow_below(p);
  paint_antennae(p);
  paint_pins(p);
  paint_body(p);
  paint_face(p);
}
