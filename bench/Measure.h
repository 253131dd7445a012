#ifndef PRIDC_BENCH_MEASURE_H_
#define PRIDC_BENCH_MEASURE_H_

// The loop every benchmark of this program runs.

#include <cstddef>
#include <cstdint>

#include <benchmark/benchmark.h>

#include "HeapCounter.h"
#include "Summary.h"

namespace bench {

// Runs `call` once per iteration and reports its heap allocations per call.
// `call` returns the conversion's result code. It first runs `warmUp` times
// untimed and uncounted, once per input, so that output strings have grown to
// the largest input and the count shows the steady state of a caller that
// reuses its strings; a failing conversion there ends the benchmark, since it
// would measure the error path instead.
template <typename Call>
void measure(benchmark::State& state, std::size_t warmUp, Call&& call) {
  for (std::size_t n = 0; n < warmUp; ++n) {
    if (call() != 0) {
      state.SkipWithError("a conversion failed on the benchmark's input");
      break;
    }
  }
  const std::uint64_t before = heap::allocationsOnThisThread();
  for (auto _ : state) benchmark::DoNotOptimize(call());
  const std::uint64_t after = heap::allocationsOnThisThread();
  state.counters[summary::kAllocationsCounter] =
      benchmark::Counter(static_cast<double>(after - before), benchmark::Counter::kAvgIterations);
}

}  // namespace bench

#endif  // PRIDC_BENCH_MEASURE_H_
