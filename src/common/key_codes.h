// Key codes: 0 no key, 1..255 an ordinary character, scan code * 256 for an
// extended key. 0xBD00 and 0xF000 come only from two help-dialog buttons.
#pragma once
#include <cstdint>

using key_code_t = uint16_t;

constexpr key_code_t KEY_BACKSPACE = 8;
constexpr key_code_t KEY_TAB = 9;
constexpr key_code_t KEY_ENTER = 13;
constexpr key_code_t KEY_ESC = 27;
constexpr key_code_t KEY_SPACE = 32;
constexpr key_code_t KEY_F1 = 0x3B00;
constexpr key_code_t KEY_F2 = 0x3C00;
constexpr key_code_t KEY_F3 = 0x3D00;
constexpr key_code_t KEY_F4 = 0x3E00;
constexpr key_code_t KEY_F5 = 0x3F00;
constexpr key_code_t KEY_F6 = 0x4000;
constexpr key_code_t KEY_F7 = 0x4100;
constexpr key_code_t KEY_UP = 0x4800;
constexpr key_code_t KEY_LEFT = 0x4B00;
constexpr key_code_t KEY_RIGHT = 0x4D00;
constexpr key_code_t KEY_DOWN = 0x5000;
constexpr key_code_t KEY_CTRL_HOME = 0x7700;
constexpr key_code_t KEY_HELP_RETURN = 0xBD00;  // the help dialog's Return button
constexpr key_code_t KEY_HELP_EXIT = 0xF000;    // the help dialog's Exit button

// BIOS scan codes of the extended keys the console delivers after a 0.
namespace scan {
constexpr uint8_t F1 = 0x3B, F2 = 0x3C, F3 = 0x3D, F4 = 0x3E, F5 = 0x3F, F6 = 0x40, F7 = 0x41,
                  F8 = 0x42, F9 = 0x43, F10 = 0x44;
constexpr uint8_t HOME = 0x47, UP = 0x48, PGUP = 0x49, LEFT = 0x4B, RIGHT = 0x4D, END = 0x4F,
                  DOWN = 0x50, PGDN = 0x51, INS = 0x52, DEL = 0x53, CTRL_HOME = 0x77;
}  // namespace scan
