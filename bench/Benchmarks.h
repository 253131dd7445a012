#ifndef PRIDC_BENCH_BENCHMARKS_H_
#define PRIDC_BENCH_BENCHMARKS_H_

// Registration of the benchmarks, each returning what the summary checks.
// The converter must exist before either is called.

#include <vector>

#include "Summary.h"

namespace bench {

// Each conversion and instance() on one thread, beside its floor.
[[nodiscard]] std::vector<summary::Comparison> registerConversionBenchmarks();

// The C surface's device-ID call and batches on one thread, beside their
// floors.
[[nodiscard]] std::vector<summary::Comparison> registerCSurfaceBenchmarks();

// instance() with a conversion on 1, 2, 4 and 8 threads.
[[nodiscard]] std::vector<summary::Scaling> registerScalingBenchmarks();

}  // namespace bench

#endif  // PRIDC_BENCH_BENCHMARKS_H_
