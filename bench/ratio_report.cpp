/*
 * Runs the registered benchmarks with default flags added and turns the results into one time per
 * name for printing ratios. RunBenchmarks completes the command line and hands the library a
 * reporter that still prints to the console while it files each time under the benchmark's name.
 * Once the run is over, that collection is reduced to medians in a RunTimes, and its print methods
 * only look up two names and divide.
 */
#include "bench/ratio_report.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <vector>

namespace zr3::bench {
namespace {

// The console report, plus every repetition's time collected by name.
class Collector : public benchmark::ConsoleReporter {
 public:
  // With aggregates-only display the library reports just the statistics, so the median arrives
  // ready-made; without aggregates, as with a single repetition, the plain iteration runs arrive
  // instead. Both kinds are kept because the command line decides which one comes.
  void ReportRuns(const std::vector<Run>& reports) override {
    for (const Run& run : reports) {
      // A failed run leaves no entry, so its name later prints as not measured.
      if (run.error_occurred) continue;
      if (run.run_type == Run::RT_Iteration) {
        samples_[run.run_name.function_name].push_back(ToNanoseconds(run));
      } else if (run.aggregate_name == "median") {
        medians_[run.run_name.function_name] = ToNanoseconds(run);
      }
    }
    ConsoleReporter::ReportRuns(reports);
  }

  RunTimes Medians() {
    RunTimes result;
    result.times = medians_;
    for (auto& [name, values] : samples_) {
      // The library's own median wins over one computed from samples.
      if (medians_.contains(name)) continue;
      std::sort(values.begin(), values.end());
      const size_t n = values.size();
      // An even count averages the two middle values: 4 and 8 give 6. A list here has at least one
      // value, since push_back created it.
      result.times[name] = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    }
    return result;
  }

 private:
  static double ToNanoseconds(const Run& run) {
    // The multiplier is units per second, so 2.5 us becomes 2.5 / 1e6 * 1e9 = 2500 ns.
    return run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e9;
  }

  std::map<std::string, std::vector<double>> samples_;
  std::map<std::string, double> medians_;
};

// Matches by prefix, so a flag counts as given whatever value follows its '='.
bool Mentions(int argc, char** argv, std::string_view flag) {
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]).starts_with(flag)) return true;
  }
  return false;
}

}  // namespace

std::optional<double> RunTimes::Time(const std::string& name) const {
  const auto it = times.find(name);
  if (it == times.end()) return std::nullopt;
  return it->second;
}

void RunTimes::PrintCost(const std::string& name, const std::string& reference,
                         const std::string& unit) const {
  const std::optional<double> t = Time(name);
  const std::optional<double> r = Time(reference);
  if (!t || !r) {
    std::printf("  %-44s not measured\n", name.c_str());
    return;
  }
  std::printf("  %-44s %8.2f %s\n", name.c_str(), *t / *r, unit.c_str());
}

void RunTimes::PrintSpeed(const std::string& name, const std::string& reference,
                          const std::string& unit, double scale) const {
  const std::optional<double> t = Time(name);
  const std::optional<double> r = Time(reference);
  if (!t || !r) {
    std::printf("  %-44s not measured\n", name.c_str());
    return;
  }
  // The inverse of PrintCost, so faster is larger: 50 ns against a reference of 100 ns with scale
  // 2 prints 4.00.
  std::printf("  %-44s %8.2f %s\n", name.c_str(), *r / *t * scale, unit.c_str());
}

RunTimes RunBenchmarks(int argc, char** argv) {
  // Repetitions in random order, so that a slow moment of the machine spreads over every
  // benchmark instead of spoiling one ratio.
  std::vector<char*> args(argv, argv + argc);
  // args keeps raw pointers into these strings, so they must live until Initialize has parsed
  // them.
  std::string repetitions = "--benchmark_repetitions=5";
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  std::string aggregates = "--benchmark_display_aggregates_only=true";
  for (std::string* flag : {&repetitions, &interleave, &aggregates}) {
    const std::string_view name = std::string_view(*flag).substr(0, flag->find('='));
    if (!Mentions(argc, argv, name)) args.push_back(flag->data());
  }
  // The count leaves out the closing null pointer that an argv array ends with.
  int count = static_cast<int>(args.size());
  args.push_back(nullptr);
  benchmark::Initialize(&count, args.data());
  Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  benchmark::Shutdown();
  return collector.Medians();
}

}  // namespace zr3::bench
