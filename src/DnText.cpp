#include "DnText.h"

#include <charconv>
#include <list>

#include "ProductResourceIDConvert.h"

namespace vORNsac {
namespace dn {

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
