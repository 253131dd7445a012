/*
 * Collects benchmark results as they are reported, then judges them against bounds and prints two
 * tables. Runs pass through the reporter to the display and are stored by function name and thread
 * count; print reads them back as per-call figures, so it belongs after the benchmarks have run.
 * One tally goes through both tables in turn and supplies the closing lines and the returned count
 * of misses. A benchmark without usable figures gets a "not run" row and is neither checked nor
 * missed.
 */
#include "Summary.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <ostream>

namespace summary {

// The display's answer is passed back because Google Benchmark runs nothing when it is false.
bool CollectingReporter::ReportContext(const Context& context) {
  return display_.ReportContext(context);
}

void CollectingReporter::ReportRuns(const std::vector<Run>& runs) {
  display_.ReportRuns(runs);
  for (const Run& run : runs) {
    // Skipped before the map is touched, so a benchmark whose runs all failed has no entry and
    // figures() finds nothing.
    if (run.error_occurred) continue;
    // Later batches for the same name and thread count add to the same entry.
    Collected& c = collected_[{run.run_name.function_name, static_cast<int>(run.threads)}];
    if (run.run_type == Run::RT_Iteration) {
      c.repetitions.push_back(run);
    } else {
      // emplace keeps the first run stored under an aggregate name; a later one with that name is
      // ignored.
      c.aggregates.emplace(run.aggregate_name, run);
    }
  }
}

void CollectingReporter::Finalize() { display_.Finalize(); }

namespace {

using Run = benchmark::BenchmarkReporter::Run;

// Per call and per thread, for a repetition as for an aggregate: Google
// Benchmark sums the CPU time and the iterations of all threads and averages
// their wall times, and scales an aggregate's times to its iteration count.
double cpuNanoseconds(const Run& run) {
  return run.cpu_accumulated_time * 1e9 / static_cast<double>(run.iterations);
}
double realNanoseconds(const Run& run) {
  // Four threads making 1000 calls each in 1 ms report 4000 iterations and 0.001 s, so a call
  // takes 0.001 * 1e9 * 4 / 4000 = 1000 ns on its thread.
  return run.real_accumulated_time * 1e9 * static_cast<double>(run.threads) /
         static_cast<double>(run.iterations);
}
double allocations(const Run& run) {
  const auto counter = run.counters.find(kAllocationsCounter);
  return counter != run.counters.end() ? counter->second.value : 0;
}

// Needs at least one run: with none, middle - 1 would wrap around. figures() checks for that
// first.
template <typename Value>
double median(const std::vector<Run>& runs, Value value) {
  std::vector<double> values;
  values.reserve(runs.size());
  for (const Run& run : runs) values.push_back(value(run));
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  // Five values give the one at index 2; the four values 1, 2, 4, 9 give (2 + 4) / 2 = 3.
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace

std::optional<Figures> CollectingReporter::figures(const std::string& name, int threads) const {
  const auto found = collected_.find({name, threads});
  if (found == collected_.end()) return std::nullopt;
  const Collected& c = found->second;

  // Single repetitions win over aggregates when both were collected.
  if (!c.repetitions.empty()) {
    double worst = 0;
    for (const Run& run : c.repetitions) worst = std::max(worst, allocations(run));
    return Figures{median(c.repetitions, cpuNanoseconds), median(c.repetitions, realNanoseconds),
                   worst};
  }
  // Times come from the median, allocations from the mean: counts of 0, 0, 0, 0, 5 have median 0,
  // which would hide the allocation, but mean 1.
  const auto middle = c.aggregates.find("median");
  const auto mean = c.aggregates.find("mean");
  if (middle == c.aggregates.end() || mean == c.aggregates.end()) return std::nullopt;
  return Figures{cpuNanoseconds(middle->second), realNanoseconds(middle->second),
                 allocations(mean->second)};
}

namespace {

// The attribute lets the compiler check the arguments against the pattern, as it does for printf.
std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* pattern, ...) {
  char line[256];
  va_list args;
  va_start(args, pattern);
  // A summary line is one row of a table, well inside the buffer.
  (void)std::vsnprintf(line, sizeof line, pattern, args);
  va_end(args);
  return line;
}

std::string allocationText(double perCall) {
  return perCall == 0 ? std::string("0") : format("%.3g", perCall);
}

struct Tally {
  int checked = 0;
  std::vector<std::string> missed;

  // Records one bounded check and returns its verdict.
  std::string verdict(const std::string& label, bool withinBound, bool heapFree) {
    // One row counts as one check and at most one miss, even when it fails on both time and heap.
    ++checked;
    if (withinBound && heapFree) return "PASS";
    missed.push_back(label);
    if (!withinBound && !heapFree) return "MISS (bound, heap)";
    return withinBound ? "MISS (heap)" : "MISS (bound)";
  }
};

// CPU time: a single thread's cost, not stretched by the time the thread
// spends descheduled on a busy machine.
void printComparisons(std::ostream& out, const CollectingReporter& reporter,
                      const std::vector<Comparison>& comparisons, Tally& tally) {
  out << "\nConversions against their floors (CPU time per call, median of the repetitions)\n"
      << format("  %-42s %10s %10s %7s %8s %11s  %s\n", "measured", "library", "floor", "ratio",
                "bound", "allocs/call", "result");
  for (const Comparison& c : comparisons) {
    const std::optional<Figures> measured = reporter.figures(c.measured);
    const std::optional<Figures> floor = reporter.figures(c.floor);
    if (!measured || !floor) {
      out << format("  %-42s %s\n", c.label.c_str(), "not run");
      continue;
    }
    const double ratio = measured->cpuNanoseconds / floor->cpuNanoseconds;
    // True also when the comparison makes no demand on the heap.
    const bool heapFree = !c.heapFree || measured->allocations == 0;
    const bool bounded = c.bound > 0;
    std::string result = "-";
    // An unbounded row enters the tally only if it breaks its heap rule; otherwise it shows "-"
    // and is not counted.
    if (bounded || !heapFree)
      result = tally.verdict(c.label, !bounded || ratio <= c.bound, heapFree);
    // The temporary strings behind these c_str() calls live until the whole statement ends, so the
    // pointers stay valid inside format.
    out << format("  %-42s %7.1f ns %7.1f ns %7.2f %8s %11s  %s\n", c.label.c_str(),
                  measured->cpuNanoseconds, floor->cpuNanoseconds, ratio,
                  bounded ? format("<= %.1f", c.bound).c_str() : "reported",
                  allocationText(measured->allocations).c_str(), result.c_str());
  }
}

// Wall time: a thread's rate is what it gets done per second while the
// others run, whatever slows it down.
void printScalings(std::ostream& out, const CollectingReporter& reporter,
                   const std::vector<Scaling>& scalings, Tally& tally) {
  out << "\nThreads against one thread (calls per second of each thread, wall time)\n"
      << format("  %-42s %7s %12s %7s %8s %11s  %-12s %s\n", "measured", "threads", "per thread",
                "share", "bound", "allocs/call", "result", "floor's share");
  for (const Scaling& s : scalings) {
    const std::optional<Figures> single = reporter.figures(s.measured, 1);
    const std::optional<Figures> floorSingle = reporter.figures(s.floor, 1);
    // Without the one-thread run there is no share to compute, so one row stands for all thread
    // counts.
    if (!single) {
      out << format("  %-42s %s\n", s.label.c_str(), "not run");
      continue;
    }
    for (int threads : s.threads) {
      const std::string label = threads == s.threads.front() ? s.label : std::string();
      const std::optional<Figures> run = reporter.figures(s.measured, threads);
      if (!run) {
        out << format("  %-42s %7d %s\n", label.c_str(), threads, "not run");
        continue;
      }
      const double rate = 1e9 / run->realNanoseconds;
      // Times are inverse to rates, so the single time goes on top: 50 ns alone and 62.5 ns among
      // four threads is a share of 0.8.
      const double share = single->realNanoseconds / run->realNanoseconds;
      const std::optional<Figures> floorRun = reporter.figures(s.floor, threads);
      // For the reader only: the floor's share doesn't affect the verdict.
      const std::string floorShare =
          floorSingle && floorRun
              ? format("%.0f %%", 100 * floorSingle->realNanoseconds / floorRun->realNanoseconds)
              : std::string("not run");
      std::string bound;
      std::string result;
      // The one-thread row is its own baseline, so its bound and result stay blank and its
      // allocations are shown but not judged.
      if (threads > 1) {
        bound = format(">= %.0f %%", 100 * s.minShare);
        // The thread count is spelled out because the list of misses is printed away from the
        // table's threads column.
        result = tally.verdict(format("%s, %d threads", s.label.c_str(), threads),
                               share >= s.minShare, run->allocations == 0);
      }
      out << format("  %-42s %7d %8.1f M/s %5.0f %% %8s %11s  %-12s %s\n", label.c_str(), threads,
                    rate / 1e6, 100 * share, bound.c_str(),
                    allocationText(run->allocations).c_str(), result.c_str(), floorShare.c_str());
    }
  }
}

}  // namespace

int print(std::ostream& out, const CollectingReporter& reporter,
          const std::vector<Comparison>& comparisons, const std::vector<Scaling>& scalings) {
  Tally tally;
  printComparisons(out, reporter, comparisons, tally);
  printScalings(out, reporter, scalings, tally);

  out << "\n";
  if (tally.missed.empty()) {
    out << "All " << tally.checked << " bounds met.\n";
  } else {
    out << tally.missed.size() << " of " << tally.checked << " bounds missed:\n";
    for (const std::string& label : tally.missed) out << "  " << label << "\n";
  }
  out << "Timing depends on the machine and its load: a miss is reported, never fatal.\n";
  return static_cast<int>(tally.missed.size());
}

}  // namespace summary
