#ifndef VORN_PLATFORM_DEFAULT_UTF8_H_
#define VORN_PLATFORM_DEFAULT_UTF8_H_

// UTF-8 encoding for the default services, header-only so that a fuzz target
// compiling one of their files alone gets it too. Not exported.

#include <cstdint>
#include <string>

namespace vORNcommon {
namespace utf8 {

// Appends the UTF-8 encoding of `codePoint` to `out`.
// REQUIRES: `codePoint` is a Unicode scalar value (at most U+10FFFF, no
// surrogate); callers replace or refuse anything else first.
inline void append(std::string& out, std::uint32_t codePoint) {
  if (codePoint < 0x80) {
    out += static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    out += static_cast<char>(0xC0 | (codePoint >> 6));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    out += static_cast<char>(0xE0 | (codePoint >> 12));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (codePoint >> 18));
    out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  }
}

}  // namespace utf8
}  // namespace vORNcommon

#endif  // VORN_PLATFORM_DEFAULT_UTF8_H_
