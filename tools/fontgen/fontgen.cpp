// Turns the font files of the build machine into C++ data compiled into the
// program, so nothing is read at run time:
//   fontgen OUT.cpp TRIPLEX.jhf SIMPLEX.jhf VGA8.psf.gz VGA16.psf.gz
// The stroked fonts come in the Hershey .jhf text form, the bitmap fonts as
// gzip-packed PSF (version 1 or 2) console fonts whose glyphs are placed at
// their code page 437 positions through the font's Unicode table.
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Throws to the single handler in main. Being noreturn, it lets a parser end a branch with a call
// to it and return nothing there.
[[noreturn]] void fail(const std::string& what) { throw std::runtime_error(what); }

// ---- Hershey stroked fonts -------------------------------------------------

struct Point {
  // Offsets from the glyph's origin, which the file writes as the letter R; y grows downward.
  int x, y;
  // True when the pen moves to this point without drawing; false when a line is drawn from the
  // point before.
  bool pen_up;
};
struct Glyph {
  int left, right;
  std::vector<Point> points;
};

std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) fail("cannot open " + path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Records start at a line start: a 5-character id, a 3-character vertex
// count, then that many coordinate pairs (the first is the left and right
// extent, " R" lifts the pen). A record may run on over line breaks.
std::vector<Glyph> parse_jhf(const std::string& path) {
  // For example, a count of 3 with the data JZNFN[ gives left -8 and right 8 (J and Z less R),
  // then the points (-4, -12) with the pen up and (-4, 9) with the pen down: one vertical stroke.
  const std::string text = read_text(path);
  std::vector<Glyph> glyphs;
  size_t p = 0;
  while (p < text.size()) {
    if (text[p] == '\n' || text[p] == '\r') {
      ++p;
      continue;
    }
    if (p + 8 > text.size()) fail(path + ": truncated record header");
    // The count is padded with blanks, which stoi skips. A field without digits makes it throw,
    // and the handler turns that into a message naming the file.
    const std::string count_field = text.substr(p + 5, 3);
    int count = 0;
    try {
      count = std::stoi(count_field);
    } catch (const std::exception&) {
      fail(path + ": bad vertex count '" + count_field + "'");
    }
    // The extent is counted as the first pair, so a blank glyph has a count of 1. Below that,
    // data[0] and data[1] would not exist.
    if (count < 1) fail(path + ": record without extent");
    p += 8;
    std::string data;
    while (data.size() < static_cast<size_t>(count) * 2) {
      if (p >= text.size()) fail(path + ": truncated record");
      const char c = text[p++];
      // Line breaks are dropped without being counted, so a record that was wrapped still yields
      // exactly two characters for each pair.
      if (c == '\n' || c == '\r') continue;
      data.push_back(c);
    }
    Glyph g;
    g.left = data[0] - 'R';
    g.right = data[1] - 'R';
    // A glyph's first point is always a move, since there is no earlier point to draw from.
    bool pen_up = true;
    for (int i = 1; i < count; ++i) {
      const char a = data[i * 2], b = data[i * 2 + 1];
      // The lift takes up a place in the count but yields no point of its own; it only marks the
      // next point as a move.
      if (a == ' ' && b == 'R') {
        pen_up = true;
        continue;
      }
      g.points.push_back({a - 'R', b - 'R', pen_up});
      pen_up = false;
    }
    glyphs.push_back(std::move(g));
  }
  return glyphs;
}

constexpr int kFirst = 32, kLast = 126;

void write_stroke_font(std::ostream& out, const std::string& name,
                       const std::vector<Glyph>& glyphs) {
  // Glyphs are matched to characters by their order in the file: the first is the space, and the
  // 95th is the tilde. Further glyphs are ignored.
  const int n = kLast - kFirst + 1;
  if (static_cast<int>(glyphs.size()) < n) fail(name + ": fewer glyphs than characters 32..126");
  // The capital H supplies the font's vertical measures, as it stands on the baseline and reaches
  // the full capital height. With y growing downward, its smallest y is the top and its largest
  // the baseline.
  const Glyph& h = glyphs['H' - kFirst];
  if (h.points.empty()) fail(name + ": no capital H");
  int cap_top = h.points[0].y, baseline = h.points[0].y;
  for (const Point& pt : h.points) {
    cap_top = std::min(cap_top, pt.y);
    baseline = std::max(baseline, pt.y);
  }
  out << "static const StrokePoint " << name << "_points[] = {\n";
  size_t total = 0;
  for (int i = 0; i < n; ++i) {
    // The quote after the character matters for the backslash: as the last thing on the line it
    // would join the next line, with its points, to the comment.
    out << "  // '" << static_cast<char>(kFirst + i) << "'\n ";
    for (const Point& pt : glyphs[i].points) {
      out << " {" << pt.x << ", " << pt.y << ", " << (pt.pen_up ? 1 : 0) << "},";
    }
    total += glyphs[i].points.size();
    out << "\n";
  }
  // C++ allows no empty array, so a font without any points gets one dummy entry that no glyph
  // refers to.
  if (total == 0) out << "  {0, 0, 1},\n";
  out << "};\n";
  out << "static const StrokeGlyph " << name << "_glyphs[] = {\n";
  // All glyphs share one point array, and each stores its start and length in it. With 0, 8 and 5
  // points, the first three glyphs start at 0, 0 and 8. The order must match the loop that wrote
  // the points.
  size_t first = 0;
  for (int i = 0; i < n; ++i) {
    out << "  {" << glyphs[i].left << ", " << glyphs[i].right << ", " << first << ", "
        << glyphs[i].points.size() << "},\n";
    first += glyphs[i].points.size();
  }
  out << "};\n";
  // A const object at namespace scope is private to its source file unless declared extern, so the
  // word is needed for the program to link to the font.
  out << "extern const StrokeFont " << name << " = {" << name << "_glyphs, " << n << ", " << name
      << "_points, " << cap_top << ", " << baseline << "};\n\n";
}

// ---- PSF bitmap fonts ------------------------------------------------------

std::vector<uint8_t> read_gzip(const std::string& path) {
  gzFile f = gzopen(path.c_str(), "rb");
  if (!f) fail("cannot open " + path);
  std::vector<uint8_t> data;
  uint8_t buf[4096];
  int got;
  while ((got = gzread(f, buf, sizeof buf)) > 0) data.insert(data.end(), buf, buf + got);
  // gzread returns 0 at the end of the data and a negative number on an error. The result is kept
  // so that the file is closed before fail throws.
  const bool bad = got < 0;
  gzclose(f);
  if (bad) fail(path + ": cannot unpack");
  return data;
}

// Each glyph row is one byte, the leftmost pixel in the highest bit, so glyph g occupies the bytes
// from g * height up to (g + 1) * height.
struct Psf {
  int height = 0;
  int count = 0;
  std::vector<uint8_t> bitmaps;                // count * height bytes
  std::vector<std::vector<uint32_t>> unicode;  // code points of each glyph
};

uint32_t le32(const std::vector<uint8_t>& d, size_t at) {
  // The caller must make sure that four bytes exist at this place. The top byte is cast because a
  // uint8_t is promoted to a signed int, where a shift by 24 could reach the sign bit.
  return d[at] | d[at + 1] << 8 | d[at + 2] << 16 | static_cast<uint32_t>(d[at + 3]) << 24;
}

Psf parse_psf(const std::string& path) {
  const std::vector<uint8_t> d = read_gzip(path);
  Psf font;
  size_t table = 0;
  bool has_table = false, utf8 = false;
  // Version 1 has a four-byte header: two magic bytes, the mode and the height. Its width is fixed
  // at 8 pixels, so the height is also the size of a glyph in bytes.
  if (d.size() >= 4 && d[0] == 0x36 && d[1] == 0x04) {
    const uint8_t mode = d[2];
    font.height = d[3];
    font.count = (mode & 0x01) ? 512 : 256;
    has_table = (mode & 0x06) != 0;
    const size_t size = static_cast<size_t>(font.count) * font.height;
    if (d.size() < 4 + size) fail(path + ": truncated glyphs");
    font.bitmaps.assign(d.begin() + 4, d.begin() + 4 + size);
    table = 4 + size;
  } else if (d.size() >= 32 && le32(d, 0) == 0x864ab572u) {
    const uint32_t header = le32(d, 8), flags = le32(d, 12), count = le32(d, 16),
                   charsize = le32(d, 20), height = le32(d, 24), width = le32(d, 28);
    if (width != 8 || charsize != height) fail(path + ": only 8-pixel-wide fonts are supported");
    // These limits hold the bitmaps to 4096 * 64 = 262144 bytes before anything is sized from the
    // header's numbers.
    if (count > 4096 || height > 64) fail(path + ": implausible font size");
    font.height = static_cast<int>(height);
    font.count = static_cast<int>(count);
    has_table = (flags & 1) != 0;
    utf8 = true;
    const size_t size = static_cast<size_t>(count) * charsize;
    // Version 2 states its own header length, so the glyphs are found through that field and not
    // at a fixed byte 32.
    if (d.size() < header + size) fail(path + ": truncated glyphs");
    font.bitmaps.assign(d.begin() + header, d.begin() + header + size);
    table = header + size;
  } else {
    fail(path + ": not a PSF font");
  }
  // Sized even when there is no table, so that find_glyph can index a list for each glyph; empty
  // lists tell write_bitmap_font that the font has no mapping.
  font.unicode.resize(font.count);
  if (!has_table) return font;
  size_t p = table;
  for (int g = 0; g < font.count && p < d.size(); ++g) {
    // Starts afresh for each glyph. Single code points come before the sequences, so once a
    // sequence begins, the rest of the glyph's entry is read past but not stored.
    bool in_sequence = false;  // sequences of combining characters are not wanted
    if (!utf8) {
      while (p + 1 < d.size()) {
        // Version 1 stores 16-bit little-endian units; 0xFFFF ends the glyph's entry and 0xFFFE
        // opens a sequence.
        const uint32_t u = d[p] | d[p + 1] << 8;
        p += 2;
        if (u == 0xFFFF) break;
        if (u == 0xFFFE)
          in_sequence = true;
        else if (!in_sequence)
          font.unicode[g].push_back(u);
      }
    } else {
      while (p < d.size()) {
        const uint8_t b = d[p];
        // The bytes 0xFF and 0xFE never occur in UTF-8, so version 2 uses them as markers. They
        // must be tested before decoding, which would take them for the start of a four-byte
        // character.
        if (b == 0xFF) {
          ++p;
          break;
        }
        if (b == 0xFE) {
          in_sequence = true;
          ++p;
          continue;
        }
        // The lead byte tells how many bytes follow, and each adds six bits. For E2 96 80, two
        // follow: 2 becomes 0x96, then 0x2580, the upper half block.
        int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
        uint32_t u = extra == 0   ? b
                     : extra == 1 ? (b & 0x1F)
                     : extra == 2 ? (b & 0x0F)
                                  : (b & 0x07);
        ++p;
        for (; extra > 0 && p < d.size(); --extra) u = u << 6 | (d[p++] & 0x3F);
        if (!in_sequence) font.unicode[g].push_back(u);
      }
    }
  }
  return font;
}

// Code page 437 as the screen shows it: the control codes are the symbols
// that the adapter draws for them.
constexpr std::array<uint16_t, 256> kCp437 = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642,
    0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, 0x0020, 0x0021, 0x0022, 0x0023,
    0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B,
    0x003C, 0x003D, 0x003E, 0x003F, 0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053,
    0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B,
    0x006C, 0x006D, 0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302, 0x00C7, 0x00FC, 0x00E9, 0x00E2,
    0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2,
    0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566,
    0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0,
    0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A,
    0x207F, 0x00B2, 0x25A0, 0x00A0};

// Look-alikes for code points a console font may file under another name.
uint32_t alternative(uint32_t u) {
  // Asked only after the code point itself was not found. A character without a look-alike returns
  // unchanged, so the second search fails as the first did.
  switch (u) {
    case 0x00B5: return 0x03BC;  // micro sign, Greek mu
    case 0x03BC: return 0x00B5;
    case 0x00DF: return 0x03B2;  // sharp s, Greek beta
    case 0x2219: return 0x00B7;  // bullet operator, middle dot
    case 0x03A9: return 0x2126;  // omega, ohm sign
    case 0x03B5: return 0x2208;  // epsilon, element of
    case 0x00A0: return 0x0020;  // no-break space, space
    default: return u;
  }
}

// The block elements of code page 437 are simple enough to make when a font
// lacks them; false for any other character.
bool make_block_glyph(uint32_t u, int height, std::vector<uint8_t>& rows) {
  // Cleared before the character is known, so a refused character leaves a blank glyph of the
  // right height.
  rows.assign(height, 0);
  for (int r = 0; r < height; ++r) {
    switch (u) {
      // At height 8 the upper half is rows 0 to 3 and the lower half rows 4 to 7, so the two meet
      // without a gap or overlap.
      case 0x2580: rows[r] = r < height / 2 ? 0xFF : 0; break;   // upper half
      case 0x2584: rows[r] = r >= height / 2 ? 0xFF : 0; break;  // lower half
      case 0x258C: rows[r] = 0xF0; break;                        // left half
      case 0x2590: rows[r] = 0x0F; break;                        // right half
      // Six of eight pixels are lit in each row, and the dark ones shift from row to row so that
      // they form no vertical lines.
      case 0x2593: rows[r] = r % 2 ? 0xDD : 0x77; break;         // dark shade
      default: return false;
    }
  }
  return true;
}

// Returns the first glyph that lists the code point, or -1 if none does.
int find_glyph(const Psf& font, uint32_t u) {
  for (int g = 0; g < font.count; ++g) {
    for (uint32_t v : font.unicode[g]) {
      if (v == u) return g;
    }
  }
  return -1;
}

void write_bitmap_font(std::ostream& out, const std::string& name, const std::string& path,
                       int height) {
  const Psf font = parse_psf(path);
  if (font.height != height) {
    fail(path + ": glyphs are " + std::to_string(font.height) + " rows, expected " +
         std::to_string(height));
  }
  bool has_table = false;
  // Judged by what was read, not by the header's flag: a table that yielded no code points counts
  // as none, or nearly the whole font would come out blank.
  for (const auto& list : font.unicode) has_table = has_table || !list.empty();
  std::vector<int> missing;
  out << "extern const uint8_t " << name << "[256 * " << height << "] = {\n";
  for (int c = 0; c < 256; ++c) {
    // Without a table, the glyph's position is taken as its code page 437 code, and codes beyond a
    // short font stay blank.
    int g = c < font.count ? c : -1;
    if (has_table) {
      // With a table, code 0 is left blank on purpose and is not reported as missing. Code 128 is
      // looked up as 0x00C7, for example.
      g = c == 0 ? -1 : find_glyph(font, kCp437[c]);
      if (g < 0 && c != 0) g = find_glyph(font, alternative(kCp437[c]));
    }
    std::vector<uint8_t> rows(height, 0);
    if (g >= 0) {
      rows.assign(font.bitmaps.begin() + static_cast<size_t>(g) * height,
                  font.bitmaps.begin() + static_cast<size_t>(g + 1) * height);
    } else if (has_table && c != 0 && !make_block_glyph(kCp437[c], height, rows)) {
      missing.push_back(c);
    }
    out << " ";
    for (int row = 0; row < height; ++row) {
      const int v = rows[row];
      out << " " << v << ",";
    }
    out << "  // " << c << "\n";
  }
  out << "};\n\n";
  // Missing characters only give a warning; the font is still written and the run can succeed.
  if (!missing.empty()) {
    std::fprintf(stderr, "fontgen: %s has no glyph for %zu code page 437 characters (left blank)\n",
                 path.c_str(), missing.size());
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr,
                 "usage: fontgen OUT.cpp TRIPLEX.jhf SIMPLEX.jhf VGA8.psf.gz VGA16.psf.gz\n");
    return 2;
  }
  try {
    // The whole source is gathered in memory, so a bad font file ends the run before anything is
    // written.
    std::ostringstream out;
    out << "// Generated by tools/fontgen from the build machine's font files.\n"
        << "// Hershey fonts: see the acknowledgement in the README.\n"
        << "#include \"platform/fonts.h\"\n\n";
    write_stroke_font(out, "font_triplex", parse_jhf(argv[2]));
    write_stroke_font(out, "font_small", parse_jhf(argv[3]));
    write_bitmap_font(out, "font_vga8", argv[4], 8);
    write_bitmap_font(out, "font_vga16", argv[5], 16);
    // Written beside the target and then renamed over it, so a failed write leaves an earlier
    // OUT.cpp as it was.
    const std::string tmp = std::string(argv[1]) + ".tmp";
    {
      std::ofstream file(tmp, std::ios::binary);
      file << out.str();
      // Flushing here brings out a write error, such as a full disk, while it can still stop the
      // rename. The end of the block then closes the file.
      if (!file.flush()) fail("cannot write " + tmp);
    }
    if (std::rename(tmp.c_str(), argv[1]) != 0) fail(std::string("cannot write ") + argv[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "fontgen: %s\n", e.what());
    return 1;
  }
  return 0;
}
