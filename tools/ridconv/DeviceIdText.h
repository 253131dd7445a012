#ifndef RIDCONV_DEVICE_ID_TEXT_H_
#define RIDCONV_DEVICE_ID_TEXT_H_

// Device IDs as ridconv reads and writes them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ridconv {

// Reads a device ID: decimal digits (0 ... 4294967295) or "0x"/"0X" and hex
// digits (up to 0xFFFFFFFF); leading zeros are allowed. Anything else - a
// sign, blanks, other characters, no digits, a larger number - is no device
// ID. Stricter than the converter's own DN parser on purpose: a typo on the
// command line is reported, not read as 0.
std::optional<std::uint32_t> parseDeviceId(std::string_view text);

// Appends `id` in unsigned decimal.
void appendDeviceId(std::string& text, std::uint32_t id);

}  // namespace ridconv

#endif  // RIDCONV_DEVICE_ID_TEXT_H_
