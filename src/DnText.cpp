// The class's two text helpers, CvtString2List and CvtList2String. The class
// exports them, and nothing in the library calls them: the device-ID parser
// reads a DN's first component in place with shared::dn::deviceIdOfDn, which
// copies nothing, where a list of every component would allocate each one.
// The split here walks the same components (shared::dn::forEachComponent),
// so that the two never disagree on what a component is.

#include <charconv>
#include <list>
#include <string>
#include <string_view>

#include "DnParsing.h"
#include "ProductResourceIDConvert.h"

namespace vORNsac {
namespace {

// Appends `value` in signed decimal to `out`.
void appendDecimal(std::string& out, int value) {
  char digits[21] = {};  // any 32-bit value with its sign, and then some
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, result.ptr);
}

}  // namespace

void ProductResourceIDConvert::CvtString2List(const std::string& text,
                                              std::list<std::string>& tokens,
                                              const std::string& separator) {
  tokens.clear();
  shared::dn::forEachComponent(text, separator, [&tokens](std::string_view component) {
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
  appendDecimal(text, *value);
  for (++value; value != values.end() && *value != -1; ++value) {
    text += separator;
    appendDecimal(text, *value);
  }
}

}  // namespace vORNsac
