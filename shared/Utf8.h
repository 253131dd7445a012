#ifndef PRIDC_SHARED_UTF8_H_
#define PRIDC_SHARED_UTF8_H_

// Unicode text as the default services read and write it: which numbers are
// characters, UTF-8 written and read, and UTF-16's surrogate pairs. One rule
// of each, for the settings reader and the trace alike. Header-only, so that
// a test or a fuzzer that compiles one of the services' sources alone gets
// it too.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace shared {

inline constexpr char32_t kLastCodePoint = 0x10FFFF;

[[nodiscard]] constexpr bool isSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// Whether `c` is a Unicode scalar value: a code point that UTF-8 and UTF-16
// can encode, which is every one up to U+10FFFF but the surrogates.
[[nodiscard]] constexpr bool isScalarValue(char32_t c) {
  return c <= kLastCodePoint && !isSurrogate(c);
}

// Appends the UTF-8 encoding of `c` to `out`.
// REQUIRES: isScalarValue(c); callers replace or refuse anything else first.
inline void appendUtf8(std::string& out, char32_t c) {
  const auto byte = [](char32_t bits) { return static_cast<char>(bits); };
  if (c < 0x80) {
    out += byte(c);
  } else if (c < 0x800) {
    out += byte(0xC0 | (c >> 6));
    out += byte(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += byte(0xE0 | (c >> 12));
    out += byte(0x80 | ((c >> 6) & 0x3F));
    out += byte(0x80 | (c & 0x3F));
  } else {
    out += byte(0xF0 | (c >> 18));
    out += byte(0x80 | ((c >> 12) & 0x3F));
    out += byte(0x80 | ((c >> 6) & 0x3F));
    out += byte(0x80 | (c & 0x3F));
  }
}

struct DecodedChar {
  char32_t character;  // meaningful only when valid
  std::size_t length;  // bytes taken, at least 1
  bool valid;          // false: the byte at the start is not UTF-8 here
};

// Decodes the character at byte `at` of `text`. A byte that starts no
// well-formed UTF-8 sequence (a stray continuation byte, a sequence cut
// short, an overlong form, an encoded surrogate, a value above U+10FFFF) is
// one invalid character of length 1, so that a reader steps over it and
// resumes at the next byte.
// REQUIRES: at < text.size().
[[nodiscard]] constexpr DecodedChar decodeUtf8(std::string_view text, std::size_t at) {
  const auto byteAt = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  constexpr DecodedChar kInvalid = {0, 1, false};
  const unsigned char lead = byteAt(at);
  if (lead < 0x80) return {lead, 1, true};
  std::size_t length = 0;
  char32_t c = 0;
  char32_t least = 0;  // the smallest value of this length: anything less is overlong
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, c = lead & 0x1Fu, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, c = lead & 0x0Fu, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, c = lead & 0x07u, least = 0x10000;
  } else {
    return kInvalid;
  }
  if (text.size() - at < length) return kInvalid;
  for (std::size_t i = 1; i < length; ++i) {
    const unsigned char next = byteAt(at + i);
    if ((next & 0xC0) != 0x80) return kInvalid;
    c = (c << 6) | (next & 0x3Fu);
  }
  if (c < least || !isScalarValue(c)) return kInvalid;
  return {c, length, true};
}

// The character that the UTF-16 units `high` and `low`, in that order,
// encode together, or nothing when they are no surrogate pair: a high
// surrogate (D800..DBFF) followed by a low one (DC00..DFFF).
[[nodiscard]] constexpr std::optional<char32_t> joinSurrogates(char32_t high, char32_t low) {
  if (high < 0xD800 || high > 0xDBFF || low < 0xDC00 || low > 0xDFFF) return std::nullopt;
  return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
}

}  // namespace shared

#endif  // PRIDC_SHARED_UTF8_H_
