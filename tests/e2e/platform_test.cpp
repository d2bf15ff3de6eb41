// The platform in a real window, through a small probe program that echoes
// what the console and the mouse driver deliver.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "e2e_harness.h"

namespace {

using e2e::eventually;

// The fixture drives the probe from outside: input goes in through the session, and what came of
// it is read back from the probe's report lines or from screenshots.
struct Probe : ::testing::Test {
  // Made in the test rather than in SetUp, since the screen size differs from test to test.
  // Opening again puts a new session in place of the old one.
  std::unique_ptr<e2e::Session> session;

  void SetUp() override {
    // A skip in SetUp keeps the test body from running, so a machine without the tools reports
    // skipped tests and not failed ones.
    const std::string missing = e2e::missing_tools();
    if (!missing.empty()) GTEST_SKIP() << "needs " << missing;
  }
  // Starts the probe on a screen of this size and waits for its window.
  void open(int screen_w, int screen_h, const std::vector<std::string>& args = {}) {
    session = std::make_unique<e2e::Session>(screen_w, screen_h);
    ASSERT_TRUE(session->server_ok());
    ASSERT_TRUE(session->start(e2e::probe_path(), args)) << session->diagnostics();
    ASSERT_TRUE(session->find_window()) << session->diagnostics();
    // The probe prints "ready" after it has drawn the stripes, set the border, reset the mouse
    // driver and presented the picture. Input sent before that line could reach a probe that is
    // not yet in its loop.
    ASSERT_TRUE(session->wait_output("ready\n")) << session->diagnostics();
  }
  // Waits up to ten seconds for the probe to end. ASSERT macros need a function returning void, so
  // this one uses EXPECT and starts from -1, a code the probe does not pass to platform_exit.
  int end_code() {
    int code = -1;
    EXPECT_TRUE(session->wait_exit(10000, &code)) << session->diagnostics();
    return code;
  }
};

// The probe paints colour n in the stripe x = 40 n .. 40 n + 39.
void expect_stripes(const e2e::Screenshot& shot) {
  for (int n = 0; n < 16; ++n) {
    // First, middle and last column of the stripe, so a picture shifted by one pixel fails. For
    // colour 3 these are x = 120, 140 and 159.
    for (int x : {40 * n, 40 * n + 20, 40 * n + 39}) {
      for (int y : {0, 240, 479}) {
        ASSERT_EQ(shot.picture_pixel(x, y), e2e::ega_colour(n))
            << "screen pixel " << x << "," << y << " at scale " << shot.picture.scale;
      }
    }
  }
}

// A screen size with the whole scale expected on it. At 1024x768 a doubled picture, 1280 wide,
// does not fit, so the scale is 1; at 1600x1200 it fits as 1280x960 but a tripled one, 1920 wide,
// does not.
struct Screen {
  int w, h, scale;
};

struct ProbeOnScreen : Probe, ::testing::WithParamInterface<Screen> {};

TEST_P(ProbeOnScreen, WindowShowsThePictureAtTheLargestWholeScale) {
  const Screen screen = GetParam();
  // The pointer is hidden because its arrow would cover some of the stripe pixels compared below.
  open(screen.w, screen.h, {"--hide-pointer"});
  const e2e::Geometry g = session->geometry();
  EXPECT_EQ(g.w, 640 * screen.scale);
  EXPECT_EQ(g.h, 480 * screen.scale);
  const e2e::Screenshot shot = session->screenshot();
  ASSERT_TRUE(shot.ok) << session->diagnostics();
  expect_stripes(shot);
  // Nearest neighbour: every window pixel of a screen pixel has its colour,
  // up to the last one before the next stripe.
  const int edge = 40 * screen.scale;
  // Here the coordinates are window pixels, not picture pixels. At scale 2 the edge is 80: pixel
  // 79 must still be pure colour 0 and pixel 80 pure colour 1, where a smoothing filter would mix
  // the two.
  EXPECT_EQ(shot.at(edge - 1, 100), e2e::ega_colour(0));
  EXPECT_EQ(shot.at(edge, 100), e2e::ega_colour(1));
}

TEST_P(ProbeOnScreen, ClicksArriveAtTheScreenPixelUnderThePointer) {
  open(GetParam().w, GetParam().h);
  // Two opposite corners, a point inside and one a row below the top edge, to catch errors in
  // scaling and rounding at the limits. The points differ, so the lines of one click cannot be
  // taken for those of another.
  const struct { int x, y; } points[] = {{0, 0}, {639, 479}, {123, 345}, {320, 1}};
  for (const auto& p : points) {
    ASSERT_TRUE(session->click(p.x, p.y));
    const std::string down = "mouse 1 " + std::to_string(p.x) + " " + std::to_string(p.y) + "\n";
    const std::string up = "mouse 0 " + std::to_string(p.x) + " " + std::to_string(p.y) + "\n";
    // Both lines are looked for as one string, so the release must be the very next mouse report
    // after the press, at the same place.
    EXPECT_TRUE(session->wait_output(down + up, 5000)) << session->diagnostics();
  }
  // Button 3 is the right button in X numbering. The driver reports buttons as a bit mask, so it
  // arrives as 2 and not as 3.
  ASSERT_TRUE(session->click(200, 100, 3));
  EXPECT_TRUE(session->wait_output("mouse 2 200 100\n", 5000)) << "the right button is bit 1";
}

// The suffix makes the names Scale1 and Scale2. GoogleTest needs distinct names, so a second
// screen of an already listed scale would need another suffix.
INSTANTIATE_TEST_SUITE_P(Scales, ProbeOnScreen,
                         ::testing::Values(Screen{1024, 768, 1}, Screen{1600, 1200, 2}),
                         [](const auto& case_info) {
                           return "Scale" + std::to_string(case_info.param.scale);
                         });

// Presses the whole table in one go and compares the complete list of codes, so a missing, extra
// or misplaced code fails. Keys without a character arrive as two bytes, 0 and then a scan code:
// F1 gives "key 0" and "key 59". An empty list means that the key must deliver nothing.
TEST_F(Probe, KeysArriveAsTheConsoleCodes) {
  open(1024, 768);
  // The probe acts on some byte values, and it does not tell the second byte of a pair from a
  // typed letter. A new row must avoid the bytes of b, f, m, n, p, r, t and z: a scan code of
  // 0x74, for instance, would be taken for t and sound the tone.
  const struct {
    const char* keysym;
    std::vector<int> codes;
  } cases[] = {
      {"a", {97}},
      {"A", {65}},
      {"space", {32}},
      {"eacute", {233}},
      {"Return", {13}},
      {"KP_Enter", {13}},
      {"Escape", {27}},
      {"BackSpace", {8}},
      {"Tab", {9}},
      {"ctrl+a", {1}},
      {"ctrl+z", {26}},
      {"F1", {0, 0x3B}},
      {"F7", {0, 0x41}},
      {"F10", {0, 0x44}},
      {"Up", {0, 0x48}},
      {"Left", {0, 0x4B}},
      {"Right", {0, 0x4D}},
      {"Down", {0, 0x50}},
      {"Home", {0, 0x47}},
      {"End", {0, 0x4F}},
      {"Prior", {0, 0x49}},
      {"Next", {0, 0x51}},
      {"Insert", {0, 0x52}},
      {"Delete", {0, 0x53}},
      {"ctrl+Home", {0, 0x77}},
      {"shift+F7", {0, 0x5A}},
      {"ctrl+F1", {0, 0x5E}},
      {"alt+F3", {0, 0x6A}},
      {"ctrl+Left", {0, 0x73}},
      {"ctrl+Next", {0, 0x76}},
      {"shift+Tab", {0, 0x0F}},
      {"KP_Up", {0, 0x48}},
      {"KP_Home", {0, 0x47}},
      {"KP_Delete", {0, 0x53}},
      {"alt+x", {}},
      {"F11", {}},
  };
  std::vector<std::string> keysyms;
  std::string expected;
  for (const auto& c : cases) {
    keysyms.push_back(c.keysym);
    // A row without codes adds nothing here though its key is pressed, so whatever it delivered
    // would show up as a difference at the end.
    for (int code : c.codes) expected += "key " + std::to_string(code) + "\n";
  }
  // A marker at the end, so that waiting for it waits for everything before.
  keysyms.push_back("x");
  // 120 is x, which is not a command of the probe, and no row of the table yields that code, so
  // the wait cannot end early.
  expected += "key 120\n";
  ASSERT_TRUE(session->key(keysyms));
  ASSERT_TRUE(session->wait_output("key 120\n")) << session->diagnostics();
  std::string got;
  for (const std::string& line : session->output_lines("key ")) got += line + "\n";
  EXPECT_EQ(got, expected);
}

TEST_F(Probe, TypedTextArrivesCharacterByCharacter) {
  open(1024, 768);
  ASSERT_TRUE(session->type("Hi, 42!"));
  // 33 is the exclamation mark, the last character and the only one with that code, so its arrival
  // means the others have been reported too. The text holds none of the probe's command letters.
  ASSERT_TRUE(session->wait_output("key 33\n")) << session->diagnostics();
  std::string got;
  for (const std::string& line : session->output_lines("key ")) got += line + "\n";
  EXPECT_EQ(got, "key 72\nkey 105\nkey 44\nkey 32\nkey 52\nkey 50\nkey 33\n");
}

TEST_F(Probe, AClickBetweenTwoReadsOfTheDriverIsNotLost) {
  // The probe reads the driver every 30 ms, as a program busy between its
  // looks at the mouse would, well within the time a press is kept; the
  // click comes and goes at once.
  open(1024, 768, {"--mouse-every", "30"});
  // The first report, with the pointer in the middle of the screen, shows that the probe has begun
  // its timed reads before the click is made.
  ASSERT_TRUE(session->wait_output("mouse 0 320 240\n")) << session->diagnostics();
  ASSERT_TRUE(session->click(50, 60));
  // By the read that reports this press the button may long be up again, so the driver has to keep
  // the press until it has been read once.
  EXPECT_TRUE(session->wait_output("mouse 1 50 60\n", 3000)) << session->diagnostics();
  // This text begins with the line already found above: the wait looks at the output as a whole,
  // and the release must follow that press directly.
  EXPECT_TRUE(session->wait_output("mouse 1 50 60\nmouse 0 50 60\n", 3000))
      << "released at the read after";
}

TEST_F(Probe, ButtonHeldStaysDownUntilReleased) {
  open(1024, 768);
  ASSERT_TRUE(session->move_to(300, 200));
  ASSERT_TRUE(session->mouse_down());
  ASSERT_TRUE(session->wait_output("mouse 1 300 200\n")) << session->diagnostics();
  ASSERT_TRUE(session->move_to(310, 210));
  // The probe prints a line when buttons or position differ from the last report, so this one
  // shows the new position with the button bit still set.
  ASSERT_TRUE(session->wait_output("mouse 1 310 210\n")) << "dragging keeps the button down";
  ASSERT_TRUE(session->mouse_up());
  EXPECT_TRUE(session->wait_output("mouse 0 310 210\n")) << session->diagnostics();
}

TEST_F(Probe, ARangeConfinesTheReportedAndTheRealPointer) {
  open(1024, 768);
  ASSERT_TRUE(session->move_to(600, 400));
  ASSERT_TRUE(session->wait_output("mouse 0 600 400\n")) << session->diagnostics();
  ASSERT_TRUE(session->key("r"));
  // Each coordinate is clamped on its own: 600 goes to 199 and 400 to 149, without any movement of
  // the mouse.
  EXPECT_TRUE(session->wait_output("mouse 0 199 149\n")) << session->diagnostics();
  int x = -1, y = -1;
  // The report above gives the driver's numbers; this asks where the pointer itself is, which
  // could differ if only the numbers were clamped.
  ASSERT_TRUE(session->pointer_position(&x, &y));
  EXPECT_EQ(x, 199) << "the real pointer was moved into the range";
  EXPECT_EQ(y, 149);
  // Outside on the other side: 20 is below 100 and becomes 100, while 300 is above 149 and becomes
  // 149. The move after it lies inside the range and must come through unchanged.
  ASSERT_TRUE(session->click(20, 300));
  EXPECT_TRUE(session->wait_output("mouse 1 100 149\n")) << session->diagnostics();
  ASSERT_TRUE(session->move_to(150, 60));
  EXPECT_TRUE(session->wait_output("mouse 0 150 60\n")) << session->diagnostics();
}

TEST_F(Probe, ThePointerIsDrawnWhereTheDriverHasIt) {
  open(1024, 768);
  ASSERT_TRUE(session->move_to(100, 100));
  ASSERT_TRUE(session->wait_output("mouse 0 100 100\n")) << session->diagnostics();
  e2e::Screenshot shot;
  // The mouse line can be printed before the window shows the matching frame, so screenshots are
  // taken until the fill of the arrow is there.
  ASSERT_TRUE(e2e::eventually([&] {
    shot = session->screenshot();
    return shot.ok && shot.picture_pixel(102, 106) == e2e::ega_colour(15);
  })) << "the pointer is drawn";
  // An arrow with its tip at the hot spot: outline black, filled white, over
  // the green stripe of colour 2.
  EXPECT_EQ(shot.picture_pixel(100, 100), e2e::ega_colour(0));
  // The point 2 right of and 6 below the hot spot lies in the white fill. Column 99 is just left
  // of the tip and still in the stripe 80..119, while 130 is in the next stripe, 120..159.
  EXPECT_EQ(shot.picture_pixel(102, 106), e2e::ega_colour(15));
  EXPECT_EQ(shot.picture_pixel(99, 106), e2e::ega_colour(2)) << "nothing left of the arrow";
  EXPECT_EQ(shot.picture_pixel(130, 130), e2e::ega_colour(3)) << "nothing far from it";

  ASSERT_TRUE(session->move_to(300, 300));
  ASSERT_TRUE(session->wait_output("mouse 0 300 300\n")) << session->diagnostics();
  e2e::Screenshot moved;
  ASSERT_TRUE(e2e::eventually([&] {
    moved = session->screenshot();
    return moved.ok && moved.picture_pixel(302, 306) == e2e::ega_colour(15);
  })) << "the pointer is drawn where it went";
  // The old tip and the old fill must both show the stripe again, so moving the arrow may leave no
  // trace in the picture.
  EXPECT_EQ(moved.picture_pixel(100, 100), e2e::ega_colour(2)) << "the picture under it is back";
  EXPECT_EQ(moved.picture_pixel(102, 106), e2e::ega_colour(2));
  EXPECT_EQ(moved.picture_pixel(302, 306), e2e::ega_colour(15));
}

TEST_F(Probe, ChangesOfThePictureAndThePaletteAreShown) {
  open(1600, 1200, {"--hide-pointer"});
  ASSERT_TRUE(session->key("b"));
  ASSERT_TRUE(session->wait_output("key 98\n")) << session->diagnostics();
  e2e::Screenshot shot;
  ASSERT_TRUE(e2e::eventually([&] {
    shot = session->screenshot();
    return shot.ok && shot.picture_pixel(300, 200) == e2e::ega_colour(14);
  })) << "the bar is shown";
  // The corners of the bar, whose limits are inclusive: 300..309 by 200..209. The four checks
  // after it look one pixel outside each side, where stripe 7 (280..319) must be untouched.
  for (int x : {300, 309}) {
    for (int y : {200, 209}) EXPECT_EQ(shot.picture_pixel(x, y), e2e::ega_colour(14));
  }
  EXPECT_EQ(shot.picture_pixel(299, 200), e2e::ega_colour(7));
  EXPECT_EQ(shot.picture_pixel(310, 209), e2e::ega_colour(7));
  EXPECT_EQ(shot.picture_pixel(305, 199), e2e::ega_colour(7));
  EXPECT_EQ(shot.picture_pixel(305, 210), e2e::ega_colour(7));

  // Nothing is redrawn for this key; one palette entry changes, and pixels drawn earlier must take
  // the new colour. The full palette value 63 appears as 255.
  ASSERT_TRUE(session->key("p"));
  ASSERT_TRUE(session->wait_output("key 112\n")) << session->diagnostics();
  EXPECT_TRUE(e2e::eventually([&] {
    shot = session->screenshot();
    return shot.ok && shot.picture_pixel(60, 0) == e2e::Rgb{255, 0, 0};
  })) << "every pixel of colour 1";
  // The extra parentheses keep the commas inside the braces from being read as separators of the
  // macro's arguments.
  EXPECT_EQ(shot.picture_pixel(60, 479), (e2e::Rgb{255, 0, 0}));
  EXPECT_EQ(shot.picture_pixel(20, 240), e2e::ega_colour(0));
  EXPECT_EQ(shot.picture_pixel(305, 205), e2e::ega_colour(14));
}

// Sound lengths, refresh times and processor time are measured, so these
// stay out of the sanitizer build.
struct ProbePerf : Probe {};

// SDL's disk driver writes what the sound device would play into a file:
// 16-bit samples at the rate the device was opened with.
TEST_F(ProbePerf, TheSpeakerPlaysASquareWaveForTheWholeTone) {
  e2e::TempDir sound_dir;
  const std::string raw = sound_dir.file("speaker.raw");
  // Started by hand and not through open(), which has no way to pass environment variables. The
  // steps and their order are otherwise the same.
  session = std::make_unique<e2e::Session>(1024, 768);
  ASSERT_TRUE(session->server_ok());
  ASSERT_TRUE(session->start(e2e::probe_path(), {}, "",
                             {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", raw}}));
  ASSERT_TRUE(session->find_window()) << session->diagnostics();
  ASSERT_TRUE(session->wait_output("ready\n")) << session->diagnostics();
  ASSERT_TRUE(session->key("t"));
  // The probe prints this line after its delay and nosound(), so the tone is over for the program,
  // though its samples may still be on their way to the file.
  ASSERT_TRUE(session->wait_output("key 116\n")) << session->diagnostics();
  // The device writes on: the tone is whole once silence follows it.
  std::vector<int16_t> samples;
  size_t first = 0, last = 0;
  e2e::eventually([&] {
    const std::string bytes = e2e::read_file(raw);
    // Two bytes make a sample; an odd byte at the end of a file still being written is dropped by
    // the division.
    samples.assign(bytes.size() / 2, 0);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    // Start values that mean "no sound found": with silence throughout, first stays at the size
    // and last at 0, so first < last is false.
    first = samples.size(), last = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
      if (samples[i] == 0) continue;
      first = std::min(first, i);
      last = i;
    }
    // Done when more than 4410 samples, a tenth of a second at 44100 a second, follow the last one
    // that is not zero. Until then the tone might still be growing.
    return first < last && samples.size() - last > 44100 / 10;
  });
  int crossings = 0;
  ASSERT_LT(first, last) << "the tone was played, " << samples.size() << " samples";
  // Counts changes of sign, two to a period. A tone of 0.3 seconds at 1000 Hz has about 600 of
  // them, and 600 / 2 / 0.3 gives back 1000.
  for (size_t i = first + 1; i <= last; ++i) crossings += (samples[i] > 0) != (samples[i - 1] > 0);
  const double seconds = static_cast<double>(last - first + 1) / 44100;
  EXPECT_NEAR(seconds, 0.3, 0.06) << "as long as the delay between sound and nosound";
  EXPECT_NEAR(crossings / 2.0 / seconds, 1000, 30) << "hertz";
  // The same height throughout, whatever the volume. A zero sample within the tone fails here as
  // well, so a gap in the sound is noticed.
  for (size_t i = first; i <= last; ++i) {
    ASSERT_EQ(std::abs(samples[i]), std::abs(samples[first])) << "a square wave";
  }
}

TEST_F(ProbePerf, EachStepOfAPaletteFadeIsShownOnItsOwnRefresh) {
  open(1024, 768, {"--hide-pointer"});
  ASSERT_TRUE(session->key("f"));
  ASSERT_TRUE(session->wait_output("key 102\n")) << session->diagnostics();
  const std::vector<std::string> lines = session->output_lines("fade ");
  ASSERT_EQ(lines.size(), 1u);
  // Skips the five characters of "fade " to reach the number. The probe prints this line before
  // "key 102", so it is already in the output.
  const int ms = std::atoi(lines[0].c_str() + 5);
  // The fade writes 63, 59 and so on down to 3, sixteen values with fifteen gaps between them. At
  // 10 ms or more a gap that makes at least 150 ms; writes that did not wait for the display would
  // finish far sooner.
  EXPECT_GE(ms, 15 * 10) << "sixteen writes, one a display refresh";
  EXPECT_LT(ms, 2000);
  EXPECT_TRUE(e2e::eventually([&] {
    const e2e::Screenshot shot = session->screenshot();
    // The last value written is 3 of 63, which is 12 of 255. Column 100 lies in the stripe of
    // colour 2.
    return shot.ok && shot.picture_pixel(100, 240) == e2e::Rgb{0, 12, 0};
  })) << "the last step stays";
}

TEST_F(Probe, AResizedWindowLetterboxesThePictureInTheBorderColour) {
  open(1280, 1024, {"--border", "4", "--hide-pointer"});
  ASSERT_TRUE(session->resize_window(1000, 600));
  e2e::Screenshot shot;
  ASSERT_TRUE(e2e::eventually([&] {
    shot = session->screenshot();
    // The resize takes effect some time after the request. The picture stays at scale 1 because
    // 1280 does not fit in 1000, which leaves (1000 - 640) / 2 = 180 at the sides and (600 - 480)
    // / 2 = 60 above and below.
    return shot.ok && shot.picture.x == 180;
  })) << session->diagnostics();
  EXPECT_EQ(shot.picture.scale, 1);
  EXPECT_EQ(shot.picture.x, 180);
  EXPECT_EQ(shot.picture.y, 60);
  EXPECT_EQ(shot.at(5, 5), e2e::ega_colour(4)) << "the border colour around the picture";
  EXPECT_EQ(shot.at(995, 300), e2e::ega_colour(4));
  expect_stripes(shot);
  // Given in picture pixels, this click falls on window pixel (780, 80). The report must have the
  // margins taken off again.
  ASSERT_TRUE(session->click(600, 20));
  EXPECT_TRUE(session->wait_output("mouse 1 600 20\n")) << session->diagnostics();

  // Smaller than the picture: shrunk to fit, never cut.
  ASSERT_TRUE(session->resize_window(320, 240));
  // At half size, picture pixel (400, 300) lies at window pixel (200, 150); the driver must still
  // report the full-size coordinates.
  ASSERT_TRUE(session->click(400, 300));
  EXPECT_TRUE(session->wait_output("mouse 1 400 300\n")) << session->diagnostics();
}

TEST_F(Probe, TheWindowAsksNeverToBeSmallerThanThePicture) {
  open(1280, 1024, {"--hide-pointer"});
  int w = 0, h = 0;
  // The screen has room for the doubled picture, yet the minimum must be that of the unscaled one,
  // 640x480.
  ASSERT_TRUE(session->minimum_size(&w, &h)) << "the window gives the window manager a minimum";
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
}

// No window manager has to keep the minimum size; whatever size the window
// is given, the picture is drawn shrunk inside it and the program goes on.
TEST_F(Probe, AWindowOfAnySizeDownToOnePixelIsDrawnInside) {
  open(1280, 1024, {"--border", "4", "--hide-pointer"});
  const e2e::Rgb border = e2e::ega_colour(4);
  const e2e::Rgb first_stripe = e2e::ega_colour(0);
  // A flat window with border at the sides, a narrow one with border above and below, and two
  // sizes of a few pixels, where rounding can leave the picture without a row or a column.
  const struct { int w, h; } sizes[] = {{1000, 10}, {20, 400}, {1, 1}, {3, 2}};
  for (const auto& size : sizes) {
    ASSERT_TRUE(session->resize_window(size.w, size.h)) << size.w << "x" << size.h;
    // The border colour beside the picture, the first stripe at its left
    // edge; a picture too small to have a row leaves only the border.
    const e2e::Picture p = e2e::picture_in({0, 0, size.w, size.h});
    EXPECT_TRUE(eventually([&] {
      const e2e::Screenshot shot = session->screenshot();
      if (!shot.ok) return false;
      if (p.w == 0 || p.h == 0) return shot.at(0, 0) == border;
      bool beside = true;
      // The border is looked at where there should be some: to the right if the picture ends
      // before the window does, and below likewise. A picture that fills one direction has no
      // border to check there.
      if (p.x + p.w < size.w) beside = shot.at(size.w - 1, p.y) == border;
      if (p.y + p.h < size.h) beside = beside && shot.at(p.x, size.h - 1) == border;
      return beside && shot.at(p.x, p.y + p.h / 2) == first_stripe;
    })) << size.w
        << "x" << size.h << "\n"
        << session->diagnostics();
    // Checked at each size, so that a program that ended is reported with the size that ended it
    // and not at the next step.
    ASSERT_TRUE(session->running()) << size.w << "x" << size.h << "\n" << session->diagnostics();
  }
  // Back at the plain size, a click must map one to one again, so nothing of the tiny sizes has
  // stuck in the coordinates.
  ASSERT_TRUE(session->resize_window(640, 480));
  ASSERT_TRUE(session->click(600, 20));
  EXPECT_TRUE(session->wait_output("mouse 1 600 20\n")) << session->diagnostics();
}

// A held key repeats in the window; a held command key is one press.
TEST_F(Probe, AHeldFunctionKeyIsOnePressWhileTypingKeysRepeat) {
  open(1024, 768);
  // Compares whole lines, so that "key 8" does not also count a line such as "key 88".
  const auto presses = [&](const std::string& line) {
    int n = 0;
    for (const std::string& l : session->output_lines("key ")) n += l == line;
    return n;
  };
  // How long the server takes to repeat a held key four times.
  const auto held_from = std::chrono::steady_clock::now();
  ASSERT_TRUE(session->key_down("BackSpace"));
  // Five lines are the press itself and four repeats. The time they take is measured here, so the
  // test does not depend on the repeat rate of the server.
  ASSERT_TRUE(eventually([&] { return presses("key 8") >= 5; })) << session->diagnostics();
  const auto repeats_time = std::chrono::steady_clock::now() - held_from;
  ASSERT_TRUE(session->key_up("BackSpace"));

  ASSERT_TRUE(session->key_down("F3"));
  ASSERT_TRUE(session->wait_output("key 61\n")) << session->diagnostics();
  std::this_thread::sleep_for(repeats_time);
  ASSERT_TRUE(session->key_up("F3"));
  // F3 arrives as 0 and 61. The x typed after its release is a marker: once it is reported, any
  // repeats of F3 are in the output as well and can be counted.
  ASSERT_TRUE(session->key("x"));
  ASSERT_TRUE(session->wait_output("key 120\n")) << session->diagnostics();
  EXPECT_EQ(presses("key 61"), 1) << "F3 held as long as BackSpace took for four repeats";
}

TEST_F(Probe, AltEnterTogglesFullScreen) {
  open(1280, 1024, {"--hide-pointer"});
  // The watch is set up before the keys are pressed, so that the first request finds it listening.
  // A request of 1 asks for full screen and 0 for leaving it.
  e2e::WindowManagerWatch wm(session->display());
  ASSERT_TRUE(wm.ok());
  ASSERT_TRUE(session->key("alt+Return"));
  EXPECT_EQ(wm.next_full_screen_request(), 1);
  ASSERT_TRUE(session->key("alt+KP_Enter"));
  EXPECT_EQ(wm.next_full_screen_request(), 0);
  ASSERT_TRUE(session->key("x"));
  ASSERT_TRUE(session->wait_output("key 120\n")) << session->diagnostics();
  // The x is the sole key line, so neither the Enter code nor anything else from the two
  // combinations has reached the program.
  EXPECT_EQ(session->output_lines("key ").size(), 1u) << "Alt+Enter is no key of the program";
}

TEST_F(Probe, TheCloseButtonAsksTheProgramToEnd) {
  open(1024, 768);
  ASSERT_TRUE(session->close_window());
  EXPECT_EQ(end_code(), 0);
  // No waiting time is needed: the probe has ended, so whatever it printed is already there.
  EXPECT_TRUE(session->wait_output("quit\n", 0)) << session->diagnostics();
}

struct ProbeSignal : Probe, ::testing::WithParamInterface<int> {};

TEST_P(ProbeSignal, ASignalAsksTheProgramToEnd) {
  open(1024, 768);
  ASSERT_TRUE(session->send_signal(GetParam()));
  // A signal left to its default action would end the process without the "quit" line and without
  // an exit code of its own.
  EXPECT_EQ(end_code(), 0) << "ended through its own way out, not by the signal";
  EXPECT_TRUE(session->wait_output("quit\n", 0)) << session->diagnostics();
}

INSTANTIATE_TEST_SUITE_P(Signals, ProbeSignal, ::testing::Values(SIGTERM, SIGINT),
                         [](const auto& case_info) {
                           // Any value but SIGTERM is named "Int", so a third signal needs a name
                           // of its own here to keep the test names distinct.
                           return std::string(case_info.param == SIGTERM ? "Term" : "Int");
                         });

TEST_F(ProbePerf, WaitingForInputCostsUnderOnePercentOfACore) {
  open(1024, 768);
  const double used = session->cpu_seconds_over(5);
  EXPECT_GE(used, 0);
  // One percent of five seconds is 0.05. The check after it matters too, since a program that has
  // ended uses no processor time either.
  EXPECT_LT(used, 0.05) << "processor seconds in five seconds of waiting";
  EXPECT_TRUE(session->running());
}

// A pause, however long, ends on a request to quit: the close button or a
// terminal signal starts the way out at once.
TEST_F(Probe, APauseEndsOnARequestToQuit) {
  for (const bool close_button : {false, true}) {
    SCOPED_TRACE(close_button ? "close button" : "SIGTERM");
    open(1024, 768);
    ASSERT_TRUE(session->type("z"));
    ASSERT_TRUE(session->wait_output("pausing\n")) << session->diagnostics();
    ASSERT_TRUE(close_button ? session->close_window() : session->send_signal(SIGTERM));
    // The three lines must follow one another: the pause returns early, the probe finishes
    // handling z (122), and its loop then sees the request and leaves. Had the pause gone on,
    // "paused" would be ten minutes away.
    EXPECT_TRUE(session->wait_output("paused\nkey 122\nquit\n")) << session->diagnostics();
    EXPECT_EQ(end_code(), 0);
  }
}

// A message box nobody answers goes by itself.
TEST_F(Probe, AMessageBoxNobodyAnswersGoesByItself) {
  open(1024, 768);
  ASSERT_TRUE(session->type("m"));
  EXPECT_TRUE(session->wait_output("box gone\n")) << session->diagnostics();
  // After the box has gone, the probe must be back in its loop and still able to end in the normal
  // way.
  ASSERT_TRUE(session->send_signal(SIGTERM));
  EXPECT_EQ(end_code(), 0);
}

// Every way a user answers a box closes it: Return and the keypad's Enter,
// Escape, Space, the OK button, the close button.
TEST_F(Probe, AMessageBoxClosesOnEveryAnswer) {
  enum class Answer { KEY, OK_BUTTON, CLOSE_BUTTON };
  const struct {
    const char* name;
    Answer answer;
    const char* key;
  } answers[] = {
      {"Return", Answer::KEY, "Return"},  {"KP_Enter", Answer::KEY, "KP_Enter"},
      {"Escape", Answer::KEY, "Escape"},  {"space", Answer::KEY, "space"},
      {"OK", Answer::OK_BUTTON, nullptr}, {"close button", Answer::CLOSE_BUTTON, nullptr},
  };
  open(1024, 768);
  for (const auto& a : answers) {
    SCOPED_TRACE(a.name);
    // One probe serves all the answers, so its output keeps the "box gone" lines of earlier
    // rounds, and success is one line more than before.
    const size_t gone_before = session->output_lines("box gone").size();
    ASSERT_TRUE(session->type("n")) << session->diagnostics();
    std::string box;
    // The probe prints "box shown" before it opens the box, so that line proves nothing about the
    // window; the display itself is asked until the window is found.
    ASSERT_TRUE(e2e::eventually([&] {
      return !(box = e2e::message_box_window(session->display())).empty();
    })) << session->diagnostics();
    const e2e::Env on_display = {{"DISPLAY", session->display()}};
    switch (a.answer) {
      case Answer::KEY: e2e::run({"xdotool", "key", "--window", box, a.key}, on_display); break;
      case Answer::OK_BUTTON: {
        // The OK button is in the middle of the box's foot, its height
        // unknown here: clicks go up from the bottom edge until one is on it.
        const e2e::Geometry g = e2e::window_on_screen(session->display(), box);
        // In a box 100 pixels high the clicks fall at y = 97, 94 and so on down to 52, stopping
        // short of the middle. The loop ends early once the probe reports the box gone.
        for (int y = g.h - 3; y > g.h / 2; y -= 3) {
          e2e::run({"xdotool", "mousemove", "--window", box, std::to_string(g.w / 2),
                    std::to_string(y), "click", "1"},
                   on_display);
          if (session->output_lines("box gone").size() > gone_before) break;
        }
        break;
      }
      case Answer::CLOSE_BUTTON: ASSERT_TRUE(e2e::ask_to_close(session->display(), box)); break;
    }
    EXPECT_TRUE(e2e::eventually([&] {
      return session->output_lines("box gone").size() == gone_before + 1;
    })) << session->diagnostics();
    // The old window must have left the display before the next round, which could otherwise find
    // it and send its answer there.
    EXPECT_TRUE(
        e2e::eventually([&] { return e2e::message_box_window(session->display()).empty(); }));
  }
  ASSERT_TRUE(session->send_signal(SIGTERM));
  EXPECT_EQ(end_code(), 0);
}

// Needs no fixture, as no server is started. With no display to be found, the probe reports
// combination 0 and exits with 1 before it opens graphics; a failure in graphics would give 2. The
// exact output shows that it got no further than the first line.
TEST(ProbeWithoutDisplay, ReportsDisplayCombinationZero) {
  const e2e::RunResult r = e2e::run({e2e::probe_path()}, {{"DISPLAY", std::nullopt},
                                                          {"WAYLAND_DISPLAY", std::nullopt},
                                                          {"SDL_VIDEODRIVER", std::nullopt}});
  ASSERT_TRUE(r.started);
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.out, "display 0x00\n");
  EXPECT_EQ(r.exit_code, 1);
}

}  // namespace
