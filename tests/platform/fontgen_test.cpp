// The font generator run on small font files made here: Hershey records that
// run over a line break, PSF version 1 and 2 fonts whose Unicode tables put
// glyphs at their code page 437 places.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

fs::path fontgen_path() {
  return fs::read_symlink("/proc/self/exe").parent_path() / "kestrim_fontgen";
}

class FontGen : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/kestrim-fontgen-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override { fs::remove_all(dir); }

  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream(dir / name, std::ios::binary) << bytes;
  }
  // Runs the generator; its exit status.
  int run() const {
    const std::string cmd = "'" + fontgen_path().string() + "' '" + (dir / "out.cpp").string() +
                            "' '" + (dir / "t.jhf").string() + "' '" + (dir / "s.jhf").string() +
                            "' '" + (dir / "v8.psf").string() + "' '" + (dir / "v16.psf").string() +
                            "' 2>/dev/null";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string output() const {
    std::ifstream in(dir / "out.cpp");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  fs::path dir;
};

// 95 records for characters 32..126: every glyph an empty blank except A,
// whose record is broken over two lines, and H, which fixes the cap height.
std::string hershey_file() {
  std::string text;
  for (int c = 32; c <= 126; ++c) {
    char head[9];
    if (c == 'A') {
      text += "  501  9I[RFJ[ RRFZ\n[ RMTWT\n";
    } else if (c == 'H') {
      text += "  508  9G]KFK[ RYFY[ RKPYP\n";
    } else {
      std::snprintf(head, sizeof head, "%5d%3d", 1000 + c, 1);
      text += std::string(head) + "JZ\n";
    }
  }
  return text;
}

std::string le16(unsigned v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }
std::string le32(unsigned v) { return le16(v & 0xFFFF) + le16(v >> 16); }

// Glyph g has every row equal to g. Its Unicode table gives glyph 10 the
// horizontal box line, glyph 11 e acute (and a combining sequence that must
// not count), glyph 65 the letter A; nothing else has a code point.
std::vector<std::vector<unsigned>> table() {
  std::vector<std::vector<unsigned>> t(256);
  t[10] = {0x2500};
  t[11] = {0x00E9};
  t[65] = {0x0041};
  return t;
}

std::string psf1(int height) {
  std::string f = {0x36, 0x04, 0x02, static_cast<char>(height)};
  for (int g = 0; g < 256; ++g) f += std::string(height, static_cast<char>(g));
  const auto t = table();
  for (int g = 0; g < 256; ++g) {
    for (unsigned u : t[g]) f += le16(u);
    if (g == 11) f += le16(0xFFFE) + le16('e') + le16(0x0301);
    f += le16(0xFFFF);
  }
  return f;
}

std::string utf8(unsigned u) {
  if (u < 0x80) return std::string(1, static_cast<char>(u));
  if (u < 0x800) return {static_cast<char>(0xC0 | u >> 6), static_cast<char>(0x80 | (u & 0x3F))};
  return {static_cast<char>(0xE0 | u >> 12), static_cast<char>(0x80 | ((u >> 6) & 0x3F)),
          static_cast<char>(0x80 | (u & 0x3F))};
}

std::string psf2(int height) {
  std::string f = le32(0x864ab572) + le32(0) + le32(32) + le32(1) + le32(256) + le32(height) +
                  le32(height) + le32(8);
  for (int g = 0; g < 256; ++g) f += std::string(height, static_cast<char>(g));
  const auto t = table();
  for (int g = 0; g < 256; ++g) {
    for (unsigned u : t[g]) f += utf8(u);
    if (g == 11) f += "\xFE" + utf8('e') + utf8(0x0301);
    f += "\xFF";
  }
  return f;
}

// The rows of each character of a generated bitmap font.
std::map<int, std::vector<int>> bitmap_rows(const std::string& out, const std::string& name) {
  std::map<int, std::vector<int>> rows;
  const size_t start = out.find("uint8_t " + name + "[");
  if (start == std::string::npos) return rows;
  std::istringstream in(out.substr(start, out.find("};", start) - start));
  std::string line;
  const std::regex glyph_line(R"(^\s*([0-9, ]+)//\s*(\d+)\s*$)");
  while (std::getline(in, line)) {
    std::smatch m;
    if (!std::regex_match(line, m, glyph_line)) continue;
    std::vector<int>& r = rows[std::stoi(m[2])];
    std::istringstream values(m[1].str());
    for (std::string v; std::getline(values, v, ',');) {
      if (v.find_first_not_of(' ') != std::string::npos) r.push_back(std::stoi(v));
    }
  }
  return rows;
}

TEST_F(FontGen, PlacesGlyphsByCodePageAndReadsBrokenRecords) {
  write("t.jhf", hershey_file());
  write("s.jhf", hershey_file());
  write("v8.psf", psf1(8));
  write("v16.psf", psf2(16));
  ASSERT_EQ(run(), 0);
  const std::string out = output();

  for (const auto& [name, height] : {std::pair{"font_vga8", 8}, std::pair{"font_vga16", 16}}) {
    SCOPED_TRACE(name);
    auto rows = bitmap_rows(out, name);
    ASSERT_EQ(rows.size(), 256u);
    EXPECT_EQ(rows[0xC4], std::vector<int>(height, 10));  // horizontal box line
    EXPECT_EQ(rows[0x82], std::vector<int>(height, 11));  // e acute
    EXPECT_EQ(rows['A'], std::vector<int>(height, 65));
    EXPECT_EQ(rows['e'], std::vector<int>(height, 0));  // only in a sequence: no glyph
    std::vector<int> upper_half(height, 0);
    std::fill(upper_half.begin(), upper_half.begin() + height / 2, 0xFF);
    EXPECT_EQ(rows[0xDF], upper_half);  // made when the font lacks it
  }

  // A: 9 pairs, the extent and two pen lifts leave six points in three strokes.
  EXPECT_NE(out.find("{0, -12, 1}, {-8, 9, 0}, {0, -12, 1}, {8, 9, 0}, {-5, 2, 1}, {5, 2, 0},"),
            std::string::npos);
  EXPECT_NE(out.find("font_small = {font_small_glyphs, 95, font_small_points, -12, 9};"),
            std::string::npos);
}

TEST_F(FontGen, FailsOnAFileThatIsNoFont) {
  write("t.jhf", hershey_file());
  write("s.jhf", hershey_file());
  write("v8.psf", "not a font at all");
  write("v16.psf", psf2(16));
  EXPECT_NE(run(), 0);
  EXPECT_FALSE(fs::exists(dir / "out.cpp"));
  write("v8.psf", psf1(8));
  write("s.jhf", hershey_file().substr(0, 200));
  EXPECT_NE(run(), 0);
}

}  // namespace
