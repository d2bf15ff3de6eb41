// The PC keyboard table: every key that reaches the console as a code of its
// own, plain and with Shift, Ctrl and Alt, gives the code the keyboard gives.
#include "platform/pc_keys.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr KeyModifiers kPlain{}, kShift{.shift = true}, kCtrl{.ctrl = true}, kAlt{.alt = true};

// A console code as text: "13" for a character, "0 59" for an extended key,
// "none" when the key gives nothing.
std::string code_of(PcKey key, KeyModifiers mods) {
  ConsoleKey out{};
  if (!pc_key_to_console(key, mods, &out)) return "none";
  return out.extended ? "0 " + std::to_string(out.code) : std::to_string(out.code);
}

std::string ext(int scan) { return "0 " + std::to_string(scan); }

std::string mods_name(KeyModifiers m) {
  return std::string(m.shift ? "shift+" : "") + (m.ctrl ? "ctrl+" : "") + (m.alt ? "alt+" : "");
}

TEST(PcKeys, EveryKeyGivesItsConsoleCode) {
  const struct {
    PcKey key;
    KeyModifiers mods;
    std::string want;
  } cases[] = {
      {PcKey::ENTER, kPlain, "13"},
      {PcKey::ESC, kPlain, "27"},
      {PcKey::BACKSPACE, kPlain, "8"},
      {PcKey::TAB, kPlain, "9"},
      {PcKey::TAB, kShift, ext(0x0F)},
      {PcKey::TAB, kCtrl, "9"},
      {PcKey::UP, kPlain, ext(0x48)},
      {PcKey::LEFT, kPlain, ext(0x4B)},
      {PcKey::RIGHT, kPlain, ext(0x4D)},
      {PcKey::DOWN, kPlain, ext(0x50)},
      {PcKey::HOME, kPlain, ext(0x47)},
      {PcKey::END, kPlain, ext(0x4F)},
      {PcKey::PGUP, kPlain, ext(0x49)},
      {PcKey::PGDN, kPlain, ext(0x51)},
      {PcKey::INS, kPlain, ext(0x52)},
      {PcKey::DEL, kPlain, ext(0x53)},
      {PcKey::HOME, kCtrl, ext(0x77)},
      {PcKey::LEFT, kCtrl, ext(0x73)},
      {PcKey::RIGHT, kCtrl, ext(0x74)},
      {PcKey::END, kCtrl, ext(0x75)},
      {PcKey::PGDN, kCtrl, ext(0x76)},
      {PcKey::PGUP, kCtrl, ext(0x84)},
      // Keys without a code of their own for a modifier keep their plain one.
      {PcKey::UP, kCtrl, ext(0x48)},
      {PcKey::DOWN, kShift, ext(0x50)},
      {PcKey::HOME, kShift, ext(0x47)},
      {PcKey::DEL, kAlt, ext(0x53)},
      // Ctrl with a letter is a control character; a letter alone is text.
      {pc_letter('a'), kCtrl, "1"},
      {pc_letter('M'), kCtrl, "13"},
      {pc_letter('z'), kCtrl, "26"},
      {pc_letter('a'), kPlain, "none"},
      {pc_letter('x'), kAlt, "none"},
      {pc_letter('x'), KeyModifiers{.ctrl = true, .alt = true}, "none"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(code_of(c.key, c.mods), c.want)
        << mods_name(c.mods) << "key " << static_cast<int>(c.key);
  }
}

TEST(PcKeys, EachModifierHasItsOwnRowOfFunctionKeys) {
  // F1..F10 0x3B..0x44, Shift 0x54..0x5D, Ctrl 0x5E..0x67, Alt 0x68..0x71:
  // Shift+F7 is not EXIT and Alt+F3 is not SAVE.
  const struct {
    KeyModifiers mods;
    int first;
  } rows[] = {{kPlain, 0x3B},
              {kShift, 0x54},
              {kCtrl, 0x5E},
              {kAlt, 0x68},
              // With several held, Alt's row wins, then Ctrl's.
              {KeyModifiers{.shift = true, .ctrl = true}, 0x5E},
              {KeyModifiers{.shift = true, .ctrl = true, .alt = true}, 0x68}};
  for (const auto& row : rows) {
    for (int i = 0; i < 10; ++i) {
      const PcKey key = static_cast<PcKey>(static_cast<int>(PcKey::F1) + i);
      EXPECT_EQ(code_of(key, row.mods), ext(row.first + i)) << mods_name(row.mods) << "F" << i + 1;
    }
  }
}

}  // namespace
