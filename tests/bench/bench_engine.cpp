// The conversation engine's headline figures: composing a reply, and the
// SLEEP loop with its key poll, each against a bare walk of the bit memory
// with the same number of steps.
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "bench_registry.h"
#include "commands/commands.h"
#include "engine/bit_memory.h"
#include "engine/conversation.h"
#include "engine/learned_files.h"
#include "input/keyboard.h"
#include "platform/backend/headless/headless.h"
#include "platform/bgi.h"
#include "ui/window_table.h"

namespace {

// The longest question the input line takes, padded as the loop pads it.
const std::string kQuestion = [] {
  const std::string q = "WHERE Is VELUNDRA AND HOW FAR Is iT NOW";  // 39 characters
  return q + std::string(q.size(), ' ');
}();

void fresh_memory() {
  std::memset(bit_memory, 0, sizeof bit_memory);
  std::memset(char_table, 0, sizeof char_table);
  memory_cursor = 1;
  last_bit = 0;
}

void compose_question(benchmark::State& state) {
  fresh_memory();
  char reply[80];
  for (auto _ : state) {
    compose_reply(kQuestion.c_str(), reply);
    benchmark::DoNotOptimize(reply);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kQuestion.size() * 258);
}

// The same walk without the character table and the feed's bookkeeping:
// each character's bits, XORed with the previous output, straight into
// memory_step.
void walk_question(benchmark::State& state) {
  fresh_memory();
  int16_t last = 0;
  for (auto _ : state) {
    int sum = 0;
    for (unsigned char c : kQuestion) {
      const int level = static_cast<signed char>(c);
      for (int k = 0; k < 258; ++k) {
        last = memory_step(static_cast<int16_t>((level > k ? 1 : 0) ^ last));
        sum += last;
      }
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kQuestion.size() * 258);
}

KESTRIM_HEADLINE(compose_reply, compose_question, walk_question);

constexpr int kFeedsPerIteration = 4096;

// A run directory of its own, so that nothing the engine might write lands
// beside the benchmark.
struct SleepMachine {
  std::string dir;
  std::string old_cwd;
  SleepMachine() {
    char here[4096];
    old_cwd = getcwd(here, sizeof here) ? here : ".";
    char templ[] = "/tmp/kestrim-bench-XXXXXX";
    if (mkdtemp(templ)) dir = templ;
    if (!dir.empty() && chdir(dir.c_str()) != 0) dir.clear();
    headless::install();
    headless::set_idle_limit_ms(~0ull >> 2);
    int driver = VGA, mode = VGAHI;
    initgraph(&driver, &mode, "");
    init_window_table();
    fresh_memory();
  }
  ~SleepMachine() {
    closegraph();
    if (chdir(old_cwd.c_str()) != 0) return;
    std::error_code ignored;
    if (!dir.empty()) std::filesystem::remove_all(dir, ignored);
  }
};

// The SLEEP loop as sleep_mode runs it: one key poll, one feed of 0.
void sleep_loop(benchmark::State& state) {
  SleepMachine machine;
  for (auto _ : state) {
    // The headless clock runs a millisecond a poll, a thousand times faster
    // than the program's; the automatic save would fall every few hundred
    // thousand feeds, so its count is held back here.
    autosave_ticks = 0;
    for (int i = 0; i < kFeedsPerIteration; ++i) {
      if (any_key_pressed()) state.SkipWithError("a key arrived");
      memory_op(0, 1);
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kFeedsPerIteration);
}

void bare_sleep_walk(benchmark::State& state) {
  fresh_memory();
  int16_t last = 0;
  for (auto _ : state) {
    for (int i = 0; i < kFeedsPerIteration; ++i) last = memory_step(last);
    benchmark::DoNotOptimize(last);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kFeedsPerIteration);
}

KESTRIM_HEADLINE(sleep_loop, sleep_loop, bare_sleep_walk);

}  // namespace
