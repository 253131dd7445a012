// devid2fdn at its floor: a device ID a line, decimal or "0x" and hex, read
// by std::from_chars; its DN through the range table and std::to_chars,
// written in place; an empty line for anything else.

#include <charconv>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <system_error>

#include "DeviceIdDn.h"
#include "LineFilter.h"

int main() {
  return ridconv_floor::filterLines([](const char* begin, const char* end, char* out) {
    const bool hex = end - begin > 1 && begin[0] == '0' && (begin[1] == 'x' || begin[1] == 'X');
    std::uint32_t id = 0;
    const auto read =
        hex ? std::from_chars(begin + 2, end, id, 16) : std::from_chars(begin, end, id);
    if (read.ec == std::errc() && read.ptr == end) {
      const std::string_view keyword = shared::deviceIdRange(id).keyword;
      std::memcpy(out, keyword.data(), keyword.size());
      out += keyword.size();
      *out++ = '=';
      out = std::to_chars(out, out + 11, static_cast<std::int32_t>(id)).ptr;
    }
    *out++ = '\n';
    return out;
  });
}
