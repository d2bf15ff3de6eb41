// Placeholder until this piece of the program is written.
#include "platform/bgi.h"
#include <cstdlib>
extern const int egavga_driver_data = 0;
extern const int small_font_data = 0;
extern const int triplex_font_data = 0;

int registerfarbgifont(const void* font) { return {}; }
int registerbgidriver(const void* driver) { return {}; }
void initgraph(int* driver, int* mode, const char* path) {  }
void closegraph() {  }
int graphresult() { return {}; }
bool graphics_open() { return {}; }
int getmaxx() { return {}; }
int getmaxy() { return {}; }
void setviewport(int left, int top, int right, int bottom, int clip) {  }
void setcolor(int colour) {  }
int getcolor() { return {}; }
void setlinestyle(int style, unsigned pattern, int thickness) {  }
void setfillstyle(int pattern, int colour) {  }
void moveto(int x, int y) {  }
int getx() { return {}; }
int gety() { return {}; }
void lineto(int x, int y) {  }
void line(int x1, int y1, int x2, int y2) {  }
void rectangle(int left, int top, int right, int bottom) {  }
void bar(int left, int top, int right, int bottom) {  }
void putpixel(int x, int y, int colour) {  }
unsigned getpixel(int x, int y) { return {}; }
void cleardevice() {  }
void settextstyle(int font, int direction, int size) {  }
void settextjustify(int horiz, int vert) {  }
void setusercharsize(int multx, int divx, int multy, int divy) {  }
void outtextxy(int x, int y, const char* text) {  }
int textwidth(const char* text) { return {}; }
int textheight(const char* text) { return {}; }
unsigned imagesize(int left, int top, int right, int bottom) { return {}; }
void getimage(int left, int top, int right, int bottom, void* block) {  }
void putimage(int left, int top, const void* block, int op) {  }
void setrgbpalette(int colour, int red, int green, int blue) {  }
ViewportInfo current_viewport() { return {}; }
TextSettings current_text_settings() { return {}; }
LineSettings current_line_settings() { return {}; }
int current_fill_colour() { return {}; }
