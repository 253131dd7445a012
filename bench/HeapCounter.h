#ifndef PRIDC_BENCH_HEAP_COUNTER_H_
#define PRIDC_BENCH_HEAP_COUNTER_H_

// Counts heap allocations. The benchmark program replaces the global
// operator new, so every allocation of the process goes through the counter:
// the converter's, the standard library's on its behalf, and the program's.

#include <cstdint>

namespace heap {

// Allocations made by the calling thread since it started. Per thread, so
// that threads running side by side count only their own.
[[nodiscard]] std::uint64_t allocationsOnThisThread();

}  // namespace heap

#endif  // PRIDC_BENCH_HEAP_COUNTER_H_
