// The screen the program was written for: 640 x 480 pixels in sixteen
// colours. Everything that needs its size takes it from here.
#pragma once

constexpr int SCREEN_W = 640;
constexpr int SCREEN_H = 480;
