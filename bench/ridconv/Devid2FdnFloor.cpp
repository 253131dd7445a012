// devid2fdn at its floor: a decimal device ID a line, its DN through the
// range table and to_chars (shared::writeDeviceIdDn), an empty line for
// anything else.

#include <cstdint>
#include <string>
#include <string_view>

#include "DeviceIdDn.h"
#include "LineFilter.h"

int main() {
  return ridconv_floor::filterLines([](std::string_view line, std::string& output) {
    if (line.empty() || line.size() > 10) return;
    std::uint64_t id = 0;
    for (const char c : line) {
      if (c < '0' || c > '9') return;
      id = id * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (id > 0xFFFFFFFF) return;
    shared::DeviceIdDn dn;
    output.append(dn, shared::writeDeviceIdDn(static_cast<std::uint32_t>(id), dn));
  });
}
