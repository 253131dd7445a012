#include "DeviceIdText.h"

#include <charconv>

namespace ridconv {
namespace {

constexpr std::uint64_t kMaxDeviceId = 0xFFFFFFFF;

// The value of a hex digit, or -1.
int hexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Both parsers check the value after every digit, so that leading zeros never
// overflow and input of any length stays cheap. Decimal is the batch case and
// has a loop of its own.
std::optional<std::uint32_t> parseDecimal(std::string_view digits) {
  std::uint64_t value = 0;
  for (const char c : digits) {
    const auto digit = static_cast<unsigned char>(c - '0');
    if (digit > 9) return std::nullopt;
    value = value * 10 + digit;
    if (value > kMaxDeviceId) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

std::optional<std::uint32_t> parseHex(std::string_view digits) {
  std::uint64_t value = 0;
  for (const char c : digits) {
    const int digit = hexDigitValue(c);
    if (digit < 0) return std::nullopt;
    value = value * 16 + static_cast<std::uint64_t>(digit);
    if (value > kMaxDeviceId) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

}  // namespace

std::optional<std::uint32_t> parseDeviceId(std::string_view text) {
  if (text.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    if (text.empty()) return std::nullopt;
    return parseHex(text);
  }
  if (text.empty()) return std::nullopt;
  return parseDecimal(text);
}

void appendDeviceId(std::string& text, std::uint32_t id) {
  char digits[10];
  const auto result = std::to_chars(digits, digits + sizeof digits, id);
  text.append(digits, result.ptr);
}

}  // namespace ridconv
