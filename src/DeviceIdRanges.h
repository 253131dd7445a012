#ifndef PRIDC_SRC_DEVICE_ID_RANGES_H_
#define PRIDC_SRC_DEVICE_ID_RANGES_H_

// The table of device-ID ranges: which keyword a device ID's DN carries, by
// the range the ID falls in.

#include <cstddef>
#include <cstdint>

namespace vORNsac {

struct DeviceIdRange {
  std::uint32_t first;  // inclusive
  std::uint32_t last;   // inclusive
  const char* format;   // ACE_OS::snprintf format taking the ID as a long
};

// Tested in this order; the first range that holds the ID gives its format.
inline constexpr DeviceIdRange kDeviceIdRanges[] = {
    {0x3E0000, 0x3F7FFF, "ONE=%ld"},
    {0xA00000, 0xA0FFFF, "EMS=%ld"},
    {0xA10000, 0xAFFFFF, "ONE=%ld"},
    {0x3F8000, 0x3F8FFF, "OS=%ld"},
    {1, 1, "OS=%ld"},
};

// Every ID that no range holds, 0 included.
inline constexpr const char* kOtherDeviceIdFormat = "NE=%ld";

// True when `format` is a keyword, '=' and "%ld", as every device-ID format
// is: it takes exactly one argument, a long, and the keyword and '=' are the
// text before the '%'.
[[nodiscard]] constexpr bool isKeywordFormat(const char* format) {
  std::size_t i = 0;
  while (format[i] >= 'A' && format[i] <= 'Z') ++i;
  return i > 0 && format[i] == '=' && format[i + 1] == '%' && format[i + 2] == 'l' &&
         format[i + 3] == 'd' && format[i + 4] == '\0';
}
[[nodiscard]] constexpr bool allKeywordFormats() {
  for (const DeviceIdRange& range : kDeviceIdRanges) {
    if (!isKeywordFormat(range.format)) return false;
  }
  return isKeywordFormat(kOtherDeviceIdFormat);
}
// What a compiler cannot check where a format is picked from the table at
// run time: that the one argument the converter passes, a long, is right.
static_assert(allKeywordFormats(), "every device-ID format is a keyword, '=' and %ld");

[[nodiscard]] inline const char* deviceIdFormat(std::uint32_t devId) {
  for (const DeviceIdRange& range : kDeviceIdRanges) {
    if (devId >= range.first && devId <= range.last) return range.format;
  }
  return kOtherDeviceIdFormat;
}

}  // namespace vORNsac

#endif  // PRIDC_SRC_DEVICE_ID_RANGES_H_
