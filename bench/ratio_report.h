// Runs the registered benchmarks, repeated in random interleaving unless the command line says
// otherwise, and keeps each benchmark's median time so that a program can print ratios of one
// benchmark to another measured in the same run.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace zr3::bench {

class RunTimes {
 public:
  // Median real time per iteration, in nanoseconds; nullopt when the benchmark did not run.
  std::optional<double> Time(const std::string& name) const;

  // Prints "name: value unit" with value = Time(name) / Time(reference), or a note when
  // either is missing.
  void PrintCost(const std::string& name, const std::string& reference,
                 const std::string& unit) const;
  // Prints "name: value unit" with value = Time(reference) / Time(name) * scale.
  void PrintSpeed(const std::string& name, const std::string& reference, const std::string& unit,
                  double scale = 1.0) const;

  std::map<std::string, double> times;
};

RunTimes RunBenchmarks(int argc, char** argv);

}  // namespace zr3::bench
