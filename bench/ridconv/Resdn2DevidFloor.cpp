// resdn2devid at its floor: a DN a line, its device ID read by the rule the
// converter reads it with (shared::dn::deviceIdOfDn, at the default
// separator), written in unsigned decimal by std::to_chars in place; an empty
// line for a DN that names no device ID.

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "DnParsing.h"
#include "LineFilter.h"

int main() {
  return ridconv_floor::filterLines([](const char* begin, const char* end, char* out) {
    const std::int64_t id = shared::dn::deviceIdOfDn(
        std::string_view(begin, static_cast<std::size_t>(end - begin)), ",");
    if (id != shared::dn::kNoDeviceIdNumber) {
      out = std::to_chars(out, out + 10, static_cast<std::uint32_t>(id)).ptr;
    }
    *out++ = '\n';
    return out;
  });
}
