// The picture tools as a user runs them: the converter on real PNG files,
// and the picture the build drew.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/backend/headless/headless.h"
#include "platform/bgi.h"
#include "support/png/png_file.h"
#include "support/test_env.h"
#include "ui/ui_screen.h"

namespace {

constexpr int W = 155, H = 157;

std::string tool(const char* name) { return data_dir() + "/../tools/" + name; }

struct ToolRun {
  int status;
  std::string output;
};

// The converter with these arguments (each quoted), standard output and
// standard error as given by the redirection.
ToolRun run_tool(const TestDir& dir, const std::vector<std::string>& args,
                 const std::string& redirect = " 2>&1") {
  const std::string log = dir.file("convert.log");
  std::string command = "'" + tool("kestrim-chip-convert") + "'";
  for (const std::string& a : args) command += " '" + a + "'";
  command += " >'" + log + "'" + redirect;
  const int status = std::system(command.c_str());
  const auto bytes = dir.read("convert.log");
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, std::string(bytes.begin(), bytes.end())};
}

ToolRun run_converter(const TestDir& dir, const std::string& in, const std::string& out) {
  return run_tool(dir, {in, out});
}

// A PNG whose pixels come from colour_at(x, y) as RGB.
template <typename F>
void write_png(const std::string& path, int w, int h, F colour_at) {
  std::vector<uint32_t> rgb;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) rgb.push_back(colour_at(x, y));
  ASSERT_TRUE(png::write_rgb(path, rgb, w, h));
}

TEST(ChipTools, ConverterTakesEachPixelToTheNearestProgramColour) {
  TestDir dir(false);
  // Program colours in 0..255: 4 pure red, 3 the dark grey, 14 yellow, 9
  // light blue; and near misses of them.
  const uint32_t columns[] = {0xFF0000, 0xF00A0A, 0x343434, 0x303838, 0xFFFF55, 0x5555FF, 0x000000};
  const uint8_t want[] = {4, 4, 3, 3, 14, 9, 0};
  write_png(dir.file("mine.png"), W, H, [&](int x, int) { return columns[x * 7 / W]; });
  const ToolRun run = run_converter(dir, dir.file("mine.png"), dir.file("chip.map"));
  ASSERT_EQ(run.status, 0) << run.output;
  const auto block = dir.read("chip.map");
  ASSERT_EQ(block.size(), 12566u);

  int driver = DETECT, mode = 0;
  initgraph(&driver, &mode, "");
  putimage(12, 50, block.data(), COPY_PUT);
  for (int x = 0; x < W; ++x)
    for (int y : {0, H / 2, H - 1}) ASSERT_EQ(headless::pixel(12 + x, 50 + y), want[x * 7 / W]);
}

TEST(ChipTools, ConverterRefusesAWrongSizeAndSaysWhy) {
  TestDir dir(false);
  write_png(dir.file("big.png"), 160, 157, [](int, int) { return 0xFFFFFFu; });
  const ToolRun run = run_converter(dir, dir.file("big.png"), dir.file("chip.map"));
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("160 x 157"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("155 x 157"), std::string::npos) << run.output;
  EXPECT_FALSE(dir.exists("chip.map"));
}

TEST(ChipTools, ConverterSaysWhenThePictureCannotBeRead) {
  TestDir dir(false);
  dir.write("broken.png", std::string("not a picture at all"));
  for (const char* name : {"broken.png", "missing.png"}) {
    SCOPED_TRACE(name);
    const ToolRun run = run_converter(dir, dir.file(name), dir.file("chip.map"));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("cannot read"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(name), std::string::npos) << run.output;
    EXPECT_FALSE(dir.exists("chip.map"));
  }
}

// --help and --version answer on standard output with code 0; a wrong
// command line gets the usage line and where to read more on standard error,
// with code 2, as the program itself does.
TEST(ChipTools, ConverterAnswersHelpVersionAndAWrongCommandLine) {
  TestDir dir(false);
  const struct {
    std::vector<std::string> args;
    int status;
    std::string out, errors;  // out: its beginning only
  } cases[] = {
      {{"--help"}, 0, "Usage: kestrim-chip-convert IN.png OUT.map\n", ""},
      {{"--version"}, 0, "kestrim-chip-convert (KESTRIM) 1.0\n", ""},
      {{"only-one.png"},
       2,
       "",
       "Usage: kestrim-chip-convert IN.png OUT.map\n"
       "Try 'kestrim-chip-convert --help' for more information.\n"},
      {{"--version", "extra"}, 2, "", "Usage: kestrim-chip-convert IN.png OUT.map\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
    const ToolRun run = run_tool(dir, c.args, " 2>'" + dir.file("errors") + "'");
    const auto errors = dir.read("errors");
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.output.substr(0, c.out.size()), c.out) << run.output;
    if (c.out.empty()) {
      EXPECT_EQ(run.output, "");
    }
    EXPECT_EQ(std::string(errors.begin(), errors.end()).substr(0, c.errors.size()), c.errors);
    if (c.errors.empty()) {
      EXPECT_TRUE(errors.empty());
    }
  }
}

TEST(ChipTools, BuiltPictureIsOneBlockOfThePicturesSizeWithASmallActivityLamp) {
  TestDir dir;
  const auto block = dir.read("chip.map");
  ASSERT_EQ(block.size(), 12566u);
  EXPECT_EQ(block[0] | block[1] << 8, 154);
  EXPECT_EQ(block[2] | block[3] << 8, 156);
  int driver = DETECT, mode = 0;
  initgraph(&driver, &mode, "");
  putimage(12, 50, block.data(), COPY_PUT);
  // The activity colour lights only the lamp on the left antenna's tip,
  // top left of the picture: a few pixels, not a wash over the picture.
  const int lamp = count_colour(12, 50, 166, 206, 5);
  EXPECT_GE(lamp, 20);
  EXPECT_LE(lamp, 80);
  EXPECT_EQ(count_colour(12 + 36, 50 + 12, 12 + 52, 50 + 28, 5), lamp);
  // A picture, not a blank: most of the colours appear.
  int colours = 0;
  for (uint8_t c = 0; c < 16; ++c) colours += count_colour(12, 50, 166, 206, c) > 0;
  EXPECT_GE(colours, 12);
}

}  // namespace
