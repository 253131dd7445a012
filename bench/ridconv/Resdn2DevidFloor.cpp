// resdn2devid at its floor: a DN a line, its first component at the default
// separator, the number after its "=", written in unsigned decimal; an empty
// line for a DN that names no device ID.

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

#include "DnParsing.h"
#include "LineFilter.h"

int main() {
  return ridconv_floor::filterLines([](std::string_view line, std::string& output) {
    const std::int64_t id = shared::dn::deviceIdOfDn(line, ",");
    if (id == shared::dn::kNoDeviceIdNumber) return;
    char digits[10];
    const auto written =
        std::to_chars(digits, digits + sizeof digits, static_cast<std::uint32_t>(id));
    output.append(digits, written.ptr);
  });
}
