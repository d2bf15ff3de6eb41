// The graphics library the program draws with: a 640 x 480 sixteen-colour
// screen with viewports, lines, bars, stroked and bitmap text, image blocks and
// an RGB palette. Drawing goes into the platform framebuffer (framebuffer.h).
#pragma once
#include <cstdint>

// Drivers and modes.
constexpr int DETECT = 0;
constexpr int VGA = 9;
constexpr int VGAHI = 2;
constexpr int grOk = 0;
constexpr int grNotDetected = -2;
constexpr int grInvalidDriver = -4;
constexpr int grFontNotFound = -8;
constexpr int grError = -11;
constexpr int grInvalidFont = -13;

// Line styles and widths.
constexpr int SOLID_LINE = 0;
constexpr int DOTTED_LINE = 1;
constexpr int CENTER_LINE = 2;
constexpr int DASHED_LINE = 3;
constexpr int USERBIT_LINE = 4;
constexpr int NORM_WIDTH = 1;
constexpr int THICK_WIDTH = 3;

// Fill patterns.
constexpr int EMPTY_FILL = 0;
constexpr int SOLID_FILL = 1;

// Fonts, direction, sizes, justification.
constexpr int DEFAULT_FONT = 0;
constexpr int TRIPLEX_FONT = 1;
constexpr int SMALL_FONT = 2;
constexpr int HORIZ_DIR = 0;
constexpr int USER_CHAR_SIZE = 0;
constexpr int LEFT_TEXT = 0;
constexpr int CENTER_TEXT = 1;
constexpr int RIGHT_TEXT = 2;
constexpr int BOTTOM_TEXT = 0;
constexpr int TOP_TEXT = 2;

// putimage operations.
constexpr int COPY_PUT = 0;
constexpr int XOR_PUT = 1;
constexpr int OR_PUT = 2;
constexpr int AND_PUT = 3;
constexpr int NOT_PUT = 4;

// The fonts and the driver are part of the program; registering them only
// marks them available (nothing is read from disk). These tokens stand for
// the carried data.
extern const int triplex_font_data;
extern const int small_font_data;
extern const int egavga_driver_data;
int registerfarbgifont(const void* font);
int registerbgidriver(const void* driver);

void initgraph(int* driver, int* mode, const char* path);
void closegraph();
int graphresult();
bool graphics_open();
int getmaxx();
int getmaxy();

void setviewport(int left, int top, int right, int bottom, int clip);
void setcolor(int colour);
int getcolor();
void setlinestyle(int style, unsigned pattern, int thickness);
void setfillstyle(int pattern, int colour);
void moveto(int x, int y);
int getx();
int gety();
void lineto(int x, int y);
void line(int x1, int y1, int x2, int y2);
void rectangle(int left, int top, int right, int bottom);
void bar(int left, int top, int right, int bottom);
void putpixel(int x, int y, int colour);
unsigned getpixel(int x, int y);
void cleardevice();

void settextstyle(int font, int direction, int size);
void settextjustify(int horiz, int vert);
void setusercharsize(int multx, int divx, int multy, int divy);
void outtextxy(int x, int y, const char* text);
int textwidth(const char* text);
int textheight(const char* text);

unsigned imagesize(int left, int top, int right, int bottom);
void getimage(int left, int top, int right, int bottom, void* block);
void putimage(int left, int top, const void* block, int op);
// The width and height in pixels that an image block's header gives.
struct ImageBlockSize {
  int width, height;
};
ImageBlockSize image_block_size(const void* block);

void setrgbpalette(int colour, int red, int green, int blue);

// Read-only views for tests and tools.
struct ViewportInfo {
  int left, top, right, bottom, clip;
};
ViewportInfo current_viewport();
struct TextSettings {
  int font, direction, size, horiz, vert;
  int multx, divx, multy, divy;
};
TextSettings current_text_settings();
struct LineSettings {
  int style;
  unsigned pattern;
  int thickness;
};
LineSettings current_line_settings();
int current_fill_colour();
