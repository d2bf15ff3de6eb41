// The dictionary in the real program: a word entered with LOOK (F6), its
// translation typed in the help-line box, F3, the bytes of both files, and
// after a restart the stored translation shown for the same word.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "e2e_harness.h"

namespace {

// Screenshots of the box are looked at a tenth of a second apart.
bool eventually(const std::function<bool()>& test) { return e2e::eventually(test, 10000, 100); }

// The help-line box inside its margin, as the window shows it; empty when no
// screenshot could be taken.
std::vector<e2e::Rgb> help_line(e2e::Session& s) {
  const e2e::Screenshot shot = s.screenshot();
  std::vector<e2e::Rgb> px;
  if (!shot.ok) return px;
  for (int y = 434; y <= 456; ++y)
    for (int x = 164; x <= 616; ++x) px.push_back(shot.picture_pixel(x, y));
  return px;
}

// Text in the box: pixels in colour 2, in which the line editor draws.
bool shows_text(const std::vector<e2e::Rgb>& px) {
  for (const e2e::Rgb& p : px)
    if (p == e2e::ega_colour(2)) return true;
  return false;
}

// The box once two screenshots a moment apart agree and show text.
std::vector<e2e::Rgb> settled_help_line(e2e::Session& s) {
  std::vector<e2e::Rgb> last;
  eventually([&] {
    std::vector<e2e::Rgb> now = help_line(s);
    bool settled = shows_text(now) && now == last;
    last = now;
    return settled;
  });
  return last;
}

const std::string kTranslation = "a dog, 4 legs; 2 ears (at least)!";

struct DictionaryWindow : e2e::ProgramTest {};

TEST_F(DictionaryWindow, WordStoredWithLookIsSavedAndFoundAfterARestart) {
  start();
  ASSERT_TRUE(session.key("F6"));
  ASSERT_TRUE(session.type("dog"));
  ASSERT_TRUE(session.key("Return"));
  ASSERT_TRUE(session.type(kTranslation));
  const std::vector<e2e::Rgb> typed = settled_help_line(session);
  ASSERT_TRUE(shows_text(typed)) << session.diagnostics();
  ASSERT_TRUE(session.key("Return"));

  const std::string record = kTranslation + std::string(73 - kTranslation.size(), ' ');
  EXPECT_TRUE(eventually([&] { return e2e::read_file(dir.file("kestrim.dat")) == record; }))
      << "kestrim.dat: [" << e2e::read_file(dir.file("kestrim.dat")) << "]";
  EXPECT_EQ(e2e::read_file(dir.file("kestrim.ind")), "") << "the index waits for a save";
  ASSERT_TRUE(session.key("F3"));
  EXPECT_TRUE(eventually([&] { return e2e::read_file(dir.file("kestrim.ind")) == "DoG   "; }))
      << "kestrim.ind: [" << e2e::read_file(dir.file("kestrim.ind")) << "]";

  end();

  e2e::Session again;
  ASSERT_TRUE(again.server_ok());
  ASSERT_TRUE(again.start(e2e::kestrim_path(), {}, dir.path)) << again.diagnostics();
  ASSERT_TRUE(again.find_window()) << again.diagnostics();
  ASSERT_TRUE(again.type("1"));
  ASSERT_TRUE(again.key("F6"));
  ASSERT_TRUE(again.type("dog"));
  ASSERT_TRUE(again.key("Return"));
  // The translation editor opens with the stored text, drawn as it was typed.
  EXPECT_TRUE(eventually([&] { return help_line(again) == typed; })) << again.diagnostics();
  ASSERT_TRUE(again.key("Escape"));
  ASSERT_TRUE(again.key("F7"));
  int code = -1;
  EXPECT_TRUE(again.wait_exit(15000, &code)) << again.diagnostics();
  EXPECT_EQ(code, 1);
}

}  // namespace
