// help.hlp's format, as the reader, the renderer and the help compiler share
// it: topics opened by a marker and a name line, then 17 text lines of at
// most 100 bytes, in which the codes below set colours and open reference
// boxes.
#pragma once

constexpr int HELP_LINES = 17;
constexpr int HELP_MAX_TOPICS = 80;
constexpr int HELP_LINE_MAX = 100;  // text bytes a line buffer keeps
constexpr int HELP_NAME_MAX = 18;   // characters of a topic path
constexpr unsigned char HELP_TOPIC_MARKER = '@';

// Colours; each also ends shadowed text.
constexpr unsigned char HELP_BLUE = 0xFA;
constexpr unsigned char HELP_BLACK = 0xFB;
constexpr unsigned char HELP_WHITE = 0xFC;
constexpr unsigned char HELP_GREY = 0xFD;
constexpr unsigned char HELP_LIGHT_GREEN = 0xFE;
constexpr unsigned char HELP_GREEN = 0xFF;
// The text after it is drawn with a shadow.
constexpr unsigned char HELP_SHADOW = 0xF9;
constexpr unsigned char HELP_TAB = 0x09;  // four spaces wide
// Reference boxes, 20, 8, 5 and 3 character cells wide; each is a hot spot.
constexpr unsigned char HELP_BOX_20 = 0xF5;
constexpr unsigned char HELP_BOX_8 = 0xF6;
constexpr unsigned char HELP_BOX_5 = 0xF7;
constexpr unsigned char HELP_BOX_3 = 0xF8;
