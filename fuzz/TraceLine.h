#ifndef PRIDC_FUZZ_TRACE_LINE_H_
#define PRIDC_FUZZ_TRACE_LINE_H_

// The reading side of a default trace record, written apart from the service
// so that the fuzzer checks the service against it and not against itself.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace trace_line {

// Strict UTF-8: no stray continuation bytes, truncated sequences, overlong
// forms, surrogates or values above U+10FFFF.
[[nodiscard]] inline bool isValidUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    char32_t value = 0;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2;
      value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3;
      value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4;
      value = lead & 0x07;
    } else {
      return false;
    }
    if (text.size() - i < length) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      value = (value << 6) | (next & 0x3F);
    }
    constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < kSmallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
      return false;
    }
    i += length;
  }
  return true;
}

// Whether the UTF-8 text `text` holds at `i` a character that Unicode
// readers break lines at although it is no C0 control: a C1 control
// (U+0080..U+009F, NEL among them), U+2028 or U+2029.
// REQUIRES: `text` is valid UTF-8.
[[nodiscard]] inline bool isUnicodeLineBreakAt(std::string_view text, std::size_t i) {
  const auto byteAt = [&text](std::size_t k) {
    return k < text.size() ? static_cast<unsigned char>(text[k]) : 0u;
  };
  if (byteAt(i) == 0xC2) return byteAt(i + 1) >= 0x80 && byteAt(i + 1) <= 0x9F;
  return byteAt(i) == 0xE2 && byteAt(i + 1) == 0x80 &&
         (byteAt(i + 2) == 0xA8 || byteAt(i + 2) == 0xA9);
}

// Undoes the escaping of a record body: "\\", "\n", "\r", "\t" and "\xNN"
// (lower-case hex). Null when `escaped` holds anything else after a
// backslash, or a byte or character that escaping never leaves as it is (a
// control byte, or a character of isUnicodeLineBreakAt).
// REQUIRES: `escaped` is valid UTF-8.
[[nodiscard]] inline std::optional<std::string> unescape(std::string_view escaped) {
  const auto hexValue = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  std::string bytes;
  for (std::size_t i = 0; i < escaped.size(); ++i) {
    const auto c = static_cast<unsigned char>(escaped[i]);
    if (c < 0x20 || c == 0x7F || isUnicodeLineBreakAt(escaped, i)) return std::nullopt;
    if (c != '\\') {
      bytes += escaped[i];
      continue;
    }
    if (++i == escaped.size()) return std::nullopt;
    switch (escaped[i]) {
      case '\\':
        bytes += '\\';
        break;
      case 'n':
        bytes += '\n';
        break;
      case 'r':
        bytes += '\r';
        break;
      case 't':
        bytes += '\t';
        break;
      case 'x': {
        if (escaped.size() - i < 3) return std::nullopt;
        const int high = hexValue(escaped[i + 1]);
        const int low = hexValue(escaped[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        bytes += static_cast<char>(high * 16 + low);
        i += 2;
        break;
      }
      default:
        return std::nullopt;
    }
  }
  return bytes;
}

[[nodiscard]] inline bool isDigits(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// The body of a record line "2026-12-22T16:10:12.123456Z L5 M1 T4242 <body>"
// of `level` and `module` (without its newline), or null when the header is
// not that.
[[nodiscard]] inline std::optional<std::string_view> recordBody(std::string_view line, int level,
                                                                int module) {
  constexpr std::string_view kStampShape = "dddd-dd-ddTdd:dd:dd.ddddddZ";
  if (line.size() < kStampShape.size()) return std::nullopt;
  for (std::size_t i = 0; i < kStampShape.size(); ++i) {
    const bool digit = line[i] >= '0' && line[i] <= '9';
    if (kStampShape[i] == 'd' ? !digit : line[i] != kStampShape[i]) return std::nullopt;
  }
  line.remove_prefix(kStampShape.size());
  const std::string levelAndModule =
      " L" + std::to_string(level) + " M" + std::to_string(module) + " T";
  if (line.substr(0, levelAndModule.size()) != levelAndModule) return std::nullopt;
  line.remove_prefix(levelAndModule.size());
  const std::size_t blank = line.find(' ');
  if (blank == std::string_view::npos || !isDigits(line.substr(0, blank))) return std::nullopt;
  return line.substr(blank + 1);
}

}  // namespace trace_line

#endif  // PRIDC_FUZZ_TRACE_LINE_H_
