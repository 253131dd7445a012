#ifndef PRIDC_BENCH_SUMMARY_H_
#define PRIDC_BENCH_SUMMARY_H_

// What the benchmark program checks after the run, and how it prints it:
// each conversion beside its floor, and each threaded run beside one thread.

#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace summary {

// The name of the counter that every benchmark sets: heap allocations per
// iteration, i.e. per call.
inline constexpr const char* kAllocationsCounter = "allocs/call";

// A conversion measured against a floor. A bound of 0 means the ratio is
// reported only.
struct Comparison {
  std::string label;
  std::string measured;  // benchmark names
  std::string floor;
  double bound;
  bool heapFree;  // the measured call must not allocate
};

// A benchmark run on several thread counts whose per-thread rate must stay
// at least `minShare` of its one-thread rate. Its floor runs on the same
// thread counts and shows how the machine itself scales the same work
// without the converter: when both fall short, the machine is the cause.
struct Scaling {
  std::string label;
  std::string measured;  // benchmark names, without the thread suffix
  std::string floor;
  std::vector<int> threads;
  double minShare;
};

// What one benchmark measured, per call.
struct Figures {
  double cpuNanoseconds;   // CPU time of one thread
  double realNanoseconds;  // wall time of one thread
  double allocations;
};

// Passes every call on to the reporter that prints the run (the one
// --benchmark_format chooses) and keeps what the summary needs. It takes
// either shape of a run: each repetition, or only the aggregates
// (--benchmark_display_aggregates_only, the program's default).
class CollectingReporter : public benchmark::BenchmarkReporter {
 public:
  explicit CollectingReporter(benchmark::BenchmarkReporter& display) : display_(display) {}

  bool ReportContext(const Context& context) override;
  void ReportRuns(const std::vector<Run>& runs) override;
  void Finalize() override;

  // The figures of benchmark `name` on `threads` threads, if it ran: times
  // are the median over the repetitions, allocations the worst repetition
  // (or their mean, when only aggregates were reported, which is above zero
  // as soon as one repetition allocated).
  [[nodiscard]] std::optional<Figures> figures(const std::string& name, int threads = 1) const;

 private:
  struct Collected {
    std::vector<Run> repetitions;
    std::map<std::string, Run> aggregates;  // by aggregate name
  };

  benchmark::BenchmarkReporter& display_;
  std::map<std::pair<std::string, int>, Collected> collected_;
};

// Prints the two tables and a closing line; returns the number of missed
// bounds (heap use counts as a miss too).
[[nodiscard]] int print(std::ostream& out, const CollectingReporter& reporter,
                        const std::vector<Comparison>& comparisons,
                        const std::vector<Scaling>& scalings);

}  // namespace summary

#endif  // PRIDC_BENCH_SUMMARY_H_
