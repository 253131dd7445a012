#include "DnText.h"

#include <charconv>
#include <list>

#include "ProductResourceIDConvert.h"

namespace vORNsac {
namespace dn {

std::string_view firstComponent(std::string_view text, std::string_view separator) {
  std::string_view first;
  forEachComponent(text, separator, [&first](std::string_view component) {
    first = component;
    return false;
  });
  return first;
}

std::int64_t parseDeviceIdNumber(std::string_view text) {
  constexpr std::uint64_t kMaxPositive = 0xFFFFFFFFu;  // the largest ID, unsigned
  constexpr std::uint64_t kMaxNegative = 0x80000000u;  // magnitude of INT32_MIN

  std::size_t i = 0;
  // The white space of atoi in the C locale.
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;

  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }

  const std::uint64_t limit = negative ? kMaxNegative : kMaxPositive;
  std::uint64_t magnitude = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    magnitude = magnitude * 10 + static_cast<std::uint64_t>(text[i] - '0');
    // Checked at every digit, so no length of input can wrap back into range.
    if (magnitude > limit) return kNoDeviceIdNumber;
  }
  const auto low = static_cast<std::uint32_t>(magnitude);
  return negative ? static_cast<std::uint32_t>(0u - low) : low;
}

void appendDecimal(std::string& out, int value) {
  char digits[21] = {};  // any 32-bit value with its sign, and then some
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, result.ptr);
}

}  // namespace dn

void ProductResourceIDConvert::CvtString2List(const std::string& text,
                                              std::list<std::string>& tokens,
                                              const std::string& separator) {
  tokens.clear();
  dn::forEachComponent(text, separator, [&tokens](std::string_view component) {
    tokens.emplace_back(component);
    return true;
  });
}

void ProductResourceIDConvert::CvtList2String(const std::list<int>& values, std::string& text,
                                              const std::string& separator) {
  text.clear();
  auto value = values.begin();
  if (value == values.end()) return;
  // The first value is always written; after it, -1 ends the list.
  dn::appendDecimal(text, *value);
  for (++value; value != values.end() && *value != -1; ++value) {
    text += separator;
    dn::appendDecimal(text, *value);
  }
}

}  // namespace vORNsac
