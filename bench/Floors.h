#ifndef PRIDC_BENCH_FLOORS_H_
#define PRIDC_BENCH_FLOORS_H_

// The floors: for each conversion, the least work that gives its result,
// measured beside it in the same run. They live in their own translation
// unit, so each is an out-of-line call like a call into the converter.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace floors {

// Bare ACE_OS::snprintf("NE=%ld") into a stack buffer, then an assign.
void snprintfDeviceId(unsigned int devId, std::string& out);

// The one writer of a device ID's DN (the table of ranges, then
// std::to_chars), then an assign: the limit for writing it.
void toCharsDeviceId(unsigned int devId, std::string& out);

// The one writer of a device ID's DN, copied into `buffer` with its NUL and
// its length into `length`, as a C caller gets it: 0, or -1 when it does not
// fit in `size` bytes.
[[nodiscard]] int toCharsDeviceIdInto(std::uint32_t devId, char* buffer, std::size_t size,
                                      std::size_t* length);

// The DNs of `count` device IDs written straight into `buffer`, joined by
// `delimiter` and ended by a NUL; returns their length. The caller gives
// room for any DN and its delimiter, shared::kDeviceIdDnMax + 1 bytes an ID,
// and a NUL, so nothing is checked on the way.
[[nodiscard]] std::size_t toCharsDeviceIdsJoined(const std::uint32_t* devIds, std::size_t count,
                                                 char delimiter, char* buffer);

// The device IDs of `count` DNs joined by `delimiter` in one text, as
// pridc_fdns_to_devids gives them for any text, with the least work: the
// delimiters counted first (PRIDC_E_ARGUMENT, having written nothing, when
// the text holds another number of DNs), then each DN found by memchr and
// read by the converter's rule (shared::dn::deviceIdOfDn) at the converter's
// `separator` into `devIds`, and its status into `statuses` when that is not
// null. A DN that fails gives 0 and PRIDC_E_CONVERSION, as the class gives
// it, without the call of the class that adds its trace records. Returns
// PRIDC_OK or PRIDC_E_CONVERSION, and the index of the first DN that failed
// (`count` when none did) in `firstFailed`.
[[nodiscard]] int deviceIdsOfDnsJoined(std::string_view text, char delimiter,
                                       std::string_view separator, std::uint32_t* devIds,
                                       int* statuses, std::size_t count, std::size_t* firstFailed);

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
