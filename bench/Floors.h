#ifndef PRIDC_BENCH_FLOORS_H_
#define PRIDC_BENCH_FLOORS_H_

// The floors: for each conversion, the least work that gives its result,
// measured beside it in the same run. They live in their own translation
// unit, so each is an out-of-line call like a call into the converter.

#include <cstddef>
#include <string>

namespace floors {

// Bare ACE_OS::snprintf("NE=%ld") into a stack buffer, then an assign.
void snprintfDeviceId(unsigned int devId, std::string& out);

// The one writer of a device ID's DN (the table of ranges, then
// std::to_chars), then an assign: the limit for writing it.
void toCharsDeviceId(unsigned int devId, std::string& out);

// std::from_chars of the number at `numberOffset` of `dn`.
[[nodiscard]] unsigned int fromCharsNumber(const std::string& dn, std::size_t numberOffset);

// The trace service calls that the resource DN <-> FDN wrappers make with
// tracing off (two checkValid and one function trace), then an assign.
void quietlyTracedAssign(const std::string& in, std::string& out);

// One function trace and an acquire load of the pointer set by publish().
[[nodiscard]] void* quietlyTracedAcquire();
void publish(void* pointer);

}  // namespace floors

#endif  // PRIDC_BENCH_FLOORS_H_
