// Headline figures. Each pairs a measured benchmark with a bare baseline that
// does the same amount of plain work (writing or copying the same bytes); the
// runner reports the measured speed as a fraction of the baseline's, measured
// in the same run, so the figure means the same on any machine:
//
//   ratio NAME VALUE     VALUE = baseline time / measured time
//
// A piece adds its own with
//
//   KESTRIM_HEADLINE(my_name, measured_function, baseline_function);
//
// where both functions take a benchmark::State& (KESTRIM_WALL_HEADLINE for
// one timed on the wall clock). Both also run as ordinary
// benchmarks named my_name/measured and my_name/baseline.
//
// Figures that are not speeds (the peak memory of a run) print lines of their
// own after the ratios; the function returns false when it has no figures:
//
//   KESTRIM_REPORT(my_name, report_function);    // bool report_function()
#pragma once
#include <benchmark/benchmark.h>

#include <vector>

namespace bench {

using BenchFunction = void (*)(benchmark::State&);

struct Headline {
  const char* name;
  BenchFunction measured;
  BenchFunction baseline;
  bool wall;  // timed by the clock on the wall, not the processor's time
};

bool register_headline(const char* name, BenchFunction measured, BenchFunction baseline,
                       bool wall = false);
const std::vector<Headline>& headlines();

struct Report {
  const char* name;
  bool (*report)();
};
bool register_report(const char* name, bool (*report)());
// Set by --quick (the test that only checks the benchmarks still run): a
// report takes each figure once instead of five times.
extern bool quick;
const std::vector<Report>& reports();

}  // namespace bench

#define KESTRIM_HEADLINE(name, measured, baseline)             \
  [[maybe_unused]] static const bool kestrim_headline_##name = \
      ::bench::register_headline(#name, measured, baseline)

// A figure whose measured path waits on another process (the X server that
// takes the window's pixels) is timed on the wall clock, both sides alike.
#define KESTRIM_WALL_HEADLINE(name, measured, baseline)        \
  [[maybe_unused]] static const bool kestrim_headline_##name = \
      ::bench::register_headline(#name, measured, baseline, true)

#define KESTRIM_REPORT(name, report) \
  [[maybe_unused]] static const bool kestrim_report_##name = ::bench::register_report(#name, report)
