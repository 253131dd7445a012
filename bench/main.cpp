// The benchmark program: runs every benchmark, then prints each conversion
// beside its floor and each threaded run beside one thread.
//
//   pridc_bench [Google Benchmark flags, e.g. --benchmark_repetitions=1
//                --benchmark_min_time=0.01 for a quick smoke run]
//
// Exits 0 whenever the run completes, bounds missed or not: timing depends on
// the machine, so a miss is for a person to look into, not a build failure.

#include <cstdint>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "Benchmarks.h"
#include "HeapCounter.h"
#include "ProductResourceIDConvert.h"
#include "Summary.h"

namespace {

// The allocation counts are only worth printing if the converter's library
// binds to this program's operator new; a copy into an empty string on the
// converter's side must show up.
bool heapCounterSeesTheConverter(vORNsac::ProductResourceIDConvert& cvt) {
  const std::string longDn(100, 'x');
  std::string fdn;
  const std::uint64_t before = heap::allocationsOnThisThread();
  cvt.AdpResDN2FDN(longDn, fdn);
  return heap::allocationsOnThisThread() > before;
}

// Repetitions interleaved at random with the other benchmarks' and only
// their aggregates printed: on a shared machine one disturbed stretch then
// moves a median little and hits a conversion and its floor alike. Flags on
// the command line come later and win.
const char* const kDefaultFlags[] = {
    "--benchmark_repetitions=5",
    "--benchmark_enable_random_interleaving=true",
    "--benchmark_min_time=0.1",
    "--benchmark_display_aggregates_only=true",
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> args{argv[0]};
  for (const char* flag : kDefaultFlags) args.push_back(const_cast<char*>(flag));
  args.insert(args.end(), argv + 1, argv + argc);
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;

  vORNsac::ProductResourceIDConvert* cvt = vORNsac::ProductResourceIDConvert::instance();
  if (cvt == nullptr) {
    std::cerr << "pridc_bench: no converter\n";
    return 1;
  }
  if (!heapCounterSeesTheConverter(*cvt)) {
    std::cerr << "pridc_bench: the converter's allocations bypass the counting operator new\n";
    return 1;
  }

  std::vector<summary::Comparison> comparisons = bench::registerConversionBenchmarks();
  const std::vector<summary::Comparison> cSurface = bench::registerCSurfaceBenchmarks();
  comparisons.insert(comparisons.end(), cSurface.begin(), cSurface.end());
  const std::vector<summary::Scaling> scalings = bench::registerScalingBenchmarks();

  std::unique_ptr<benchmark::BenchmarkReporter> display(benchmark::CreateDefaultDisplayReporter());
  summary::CollectingReporter reporter(*display);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // A missed bound is shown in the summary, and timing never fails the run.
  static_cast<void>(summary::print(std::cout, reporter, comparisons, scalings));

  benchmark::Shutdown();
  vORNsac::ProductResourceIDConvert::destroy();
  return 0;
}
