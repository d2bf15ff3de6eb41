// Runs the benchmarks; with --ratios prints only the headline ratios, with
// --reports only the figures that are not ratios (the window session's),
// with --report=NAME only that one of them.
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "bench_registry.h"

namespace bench {

static std::vector<Headline>& headline_table() {
  static std::vector<Headline> table;
  return table;
}

bool register_headline(const char* name, BenchFunction measured, BenchFunction baseline,
                       bool wall) {
  headline_table().push_back({name, measured, baseline, wall});
  auto* m = benchmark::RegisterBenchmark((std::string(name) + "/measured").c_str(), measured);
  auto* b = benchmark::RegisterBenchmark((std::string(name) + "/baseline").c_str(), baseline);
  if (wall) {
    m->UseRealTime();
    b->UseRealTime();
  }
  return true;
}

const std::vector<Headline>& headlines() { return headline_table(); }

static std::vector<Report>& report_table() {
  static std::vector<Report> table;
  return table;
}
bool register_report(const char* name, bool (*report)()) {
  report_table().push_back({name, report});
  return true;
}
const std::vector<Report>& reports() { return report_table(); }
bool quick = false;

}  // namespace bench

namespace {

// Keeps the processor time per iteration of every run, and passes the runs on
// to the console unless only the ratios are wanted.
class Collector : public benchmark::ConsoleReporter {
 public:
  explicit Collector(bool quiet) : quiet_(quiet) {}
  bool ReportContext(const Context& context) override {
    return quiet_ || ConsoleReporter::ReportContext(context);
  }
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
      if (run.iterations > 0) {
        // A figure on the wall clock carries that in its name.
        std::string name = run.benchmark_name();
        const std::string wall = "/real_time";
        if (name.size() > wall.size() && name.ends_with(wall))
          name.resize(name.size() - wall.size());
        times_[name] = run.GetAdjustedCPUTime();
        wall_times_[name] = run.GetAdjustedRealTime();
      }
    }
    if (!quiet_) ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    if (!quiet_) ConsoleReporter::Finalize();
  }
  const std::map<std::string, double>& times(bool wall) const {
    return wall ? wall_times_ : times_;
  }

 private:
  bool quiet_;
  std::map<std::string, double> times_, wall_times_;
};

}  // namespace

int main(int argc, char** argv) {
  bool ratios_only = false;
  bool reports_only = false;  // only the figures that are not ratios
  bool filtered = false;
  const char* only_report = nullptr;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--ratios")) {
      ratios_only = true;
    } else if (!std::strcmp(argv[i], "--reports")) {
      reports_only = true;
    } else if (!std::strncmp(argv[i], "--report=", 9)) {
      reports_only = true;
      only_report = argv[i] + 9;
    } else if (!std::strcmp(argv[i], "--quick")) {
      bench::quick = true;
    } else {
      filtered = filtered || !std::strncmp(argv[i], "--benchmark_filter", 18);
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Collector collector(ratios_only);
  if (!reports_only) benchmark::RunSpecifiedBenchmarks(&collector);
  benchmark::Shutdown();

  // A headline without both figures (its benchmark failed) fails the run,
  // unless a filter left it out.
  int missing = 0;
  for (const bench::Headline& h : bench::headlines()) {
    const std::map<std::string, double>& times = collector.times(h.wall);
    const auto measured = times.find(std::string(h.name) + "/measured");
    const auto baseline = times.find(std::string(h.name) + "/baseline");
    if (measured == times.end() || baseline == times.end() || measured->second <= 0) {
      if (!filtered && !reports_only) {
        std::fprintf(stderr, "no figures for %s\n", h.name);
        ++missing;
      }
      continue;
    }
    std::printf("ratio %s %.4f\n", h.name, baseline->second / measured->second);
  }
  std::fflush(stdout);
  for (const bench::Report& r : bench::reports()) {
    if (filtered || (only_report && std::strcmp(only_report, r.name) != 0)) continue;
    if (!r.report()) {
      std::fprintf(stderr, "no figures for %s\n", r.name);
      ++missing;
    }
    std::fflush(stdout);
  }
  return missing == 0 ? 0 : 1;
}
