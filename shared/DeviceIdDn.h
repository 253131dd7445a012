#ifndef PRIDC_SHARED_DEVICE_ID_DN_H_
#define PRIDC_SHARED_DEVICE_ID_DN_H_

// A device ID's DN: the table of device-ID ranges, which keyword the DN
// carries by the range the ID falls in, and one writer of the DN,
// "KEYWORD=<signed decimal>", for everything but the class (the C surface,
// ridconv, the benchmarks' floors).
//
// The class keeps a writer of its own, ACE_OS::snprintf with the format of
// the ID's range ("NE=%ld", ...) into a zeroed 21-byte buffer with the limit
// 20: that is the class's rule as its hosts have always had it, the formats
// are part of its interface, and so it stays the reference that
// writeDeviceIdDn is held to, byte for byte, at every range edge and across
// the whole 32-bit space (tests/DeviceIdDnTest.cpp). Both take the range
// from this one table.

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace shared {

struct DeviceIdRange {
  std::uint32_t first;       // inclusive
  std::uint32_t last;        // inclusive
  std::string_view keyword;  // the text before the '='
  const char* format;        // the class's ACE_OS::snprintf format, taking the ID as a long
};

// Tested in this order; the first range that holds the ID gives its keyword.
inline constexpr DeviceIdRange kDeviceIdRanges[] = {
    {0x3E0000, 0x3F7FFF, "ONE", "ONE=%ld"},
    {0xA00000, 0xA0FFFF, "EMS", "EMS=%ld"},
    {0xA10000, 0xAFFFFF, "ONE", "ONE=%ld"},
    {0x3F8000, 0x3F8FFF, "OS", "OS=%ld"},
    {1, 1, "OS", "OS=%ld"},
};

// Every ID that no range holds, 0 included.
inline constexpr DeviceIdRange kOtherDeviceIds = {0, 0xFFFFFFFF, "NE", "NE=%ld"};

// Room for the longest keyword, '=' and a signed 32-bit decimal.
inline constexpr std::size_t kDeviceIdKeywordMax = 3;
inline constexpr std::size_t kDeviceIdDnMax = kDeviceIdKeywordMax + 1 + 11;

// True when `range.format` is its keyword, '=' and "%ld": it takes exactly
// one argument, a long, and writes what writeDeviceIdDn writes.
[[nodiscard]] constexpr bool formatIsKeyword(const DeviceIdRange& range) {
  const std::string_view format = range.format;
  return !range.keyword.empty() && range.keyword.size() <= kDeviceIdKeywordMax &&
         format.size() == range.keyword.size() + 4 &&
         format.substr(0, range.keyword.size()) == range.keyword &&
         format.substr(range.keyword.size()) == "=%ld";
}
[[nodiscard]] constexpr bool allFormatsAreKeywords() {
  for (const DeviceIdRange& range : kDeviceIdRanges) {
    if (!formatIsKeyword(range)) return false;
  }
  return formatIsKeyword(kOtherDeviceIds);
}
// What a compiler cannot check where a format is picked from the table at
// run time: that the one argument the class passes, a long, is right, and
// that the class and writeDeviceIdDn write the same keyword.
static_assert(allFormatsAreKeywords(), "every device-ID format is its keyword, '=' and %ld");

[[nodiscard]] constexpr const DeviceIdRange& deviceIdRange(std::uint32_t devId) {
  for (const DeviceIdRange& range : kDeviceIdRanges) {
    if (devId >= range.first && devId <= range.last) return range;
  }
  return kOtherDeviceIds;
}

using DeviceIdDn = char[kDeviceIdDnMax];

// Writes the DN of `devId` into `out`, not NUL-terminated, and returns its
// length. The number is the ID as a signed 32-bit decimal: IDs from 2^31 up
// come out negative.
[[nodiscard]] inline std::size_t writeDeviceIdDn(std::uint32_t devId, DeviceIdDn& out) {
  // No format to read and no locale to consult: a copy of the keyword and
  // to_chars, a fraction of the time of snprintf, which the batches pay for
  // every ID.
  const std::string_view keyword = deviceIdRange(devId).keyword;
  std::memcpy(out, keyword.data(), keyword.size());
  out[keyword.size()] = '=';
  const auto written = std::to_chars(out + keyword.size() + 1, out + kDeviceIdDnMax,
                                     static_cast<std::int32_t>(devId));
  return static_cast<std::size_t>(written.ptr - out);
}

}  // namespace shared

#endif  // PRIDC_SHARED_DEVICE_ID_DN_H_
