// Runs the benchmarks; with --ratios prints only the headline ratios.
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

bool register_headline(const char* name, BenchFunction measured, BenchFunction baseline) {
  headline_table().push_back({name, measured, baseline});
  benchmark::RegisterBenchmark((std::string(name) + "/measured").c_str(), measured);
  benchmark::RegisterBenchmark((std::string(name) + "/baseline").c_str(), baseline);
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
      if (run.iterations > 0) times_[run.benchmark_name()] = run.GetAdjustedCPUTime();
    }
    if (!quiet_) ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    if (!quiet_) ConsoleReporter::Finalize();
  }
  const std::map<std::string, double>& times() const { return times_; }

 private:
  bool quiet_;
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  bool ratios_only = false;
  bool filtered = false;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--ratios")) {
      ratios_only = true;
    } else {
      filtered = filtered || !std::strncmp(argv[i], "--benchmark_filter", 18);
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Collector collector(ratios_only);
  benchmark::RunSpecifiedBenchmarks(&collector);
  benchmark::Shutdown();

  // A headline without both figures (its benchmark failed) fails the run,
  // unless a filter left it out.
  int missing = 0;
  for (const bench::Headline& h : bench::headlines()) {
    const auto measured = collector.times().find(std::string(h.name) + "/measured");
    const auto baseline = collector.times().find(std::string(h.name) + "/baseline");
    if (measured == collector.times().end() || baseline == collector.times().end() ||
        measured->second <= 0) {
      if (!filtered) {
        std::fprintf(stderr, "no figures for %s\n", h.name);
        ++missing;
      }
      continue;
    }
    std::printf("ratio %s %.4f\n", h.name, baseline->second / measured->second);
  }
  std::fflush(stdout);
  for (const bench::Report& r : bench::reports()) {
    if (filtered) continue;
    if (!r.report()) {
      std::fprintf(stderr, "no figures for %s\n", r.name);
      ++missing;
    }
    std::fflush(stdout);
  }
  return missing == 0 ? 0 : 1;
}
