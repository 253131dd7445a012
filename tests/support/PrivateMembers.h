#ifndef PRIDC_TESTS_PRIVATE_MEMBERS_H_
#define PRIDC_TESTS_PRIVATE_MEMBERS_H_

// The converter's private members, for the tests that need them: the two
// text helpers, which the class exports and nothing in the library calls,
// and the two statics that show the state a fault leaves.
//
// An explicit instantiation may name private members, and a friend defined
// in the instantiated class hands the member's pointer out. Each member is
// named once, by its name alone: its type comes from the class's own
// declaration, so nothing here repeats it. This keeps test hooks out of the
// public header.

#include <list>
#include <string>

#include "ProductResourceIDConvert.h"

namespace private_members {

using vORNsac::ProductResourceIDConvert;

template <typename Tag, auto Member>
struct Expose {
  friend constexpr auto get(Tag) { return Member; }
};

#define PRIDC_EXPOSE(Name, member)   \
  struct Name {                      \
    friend constexpr auto get(Name); \
  };                                 \
  template struct Expose<Name, &ProductResourceIDConvert::member>

PRIDC_EXPOSE(CvtString2List, CvtString2List);
PRIDC_EXPOSE(CvtList2String, CvtList2String);
PRIDC_EXPOSE(InstanceSlot, _instance);
PRIDC_EXPOSE(Lock, m_mutex);

#undef PRIDC_EXPOSE

[[nodiscard]] inline std::list<std::string> split(ProductResourceIDConvert& converter,
                                                  const std::string& text,
                                                  const std::string& separator,
                                                  std::list<std::string> tokens = {}) {
  (converter.*get(CvtString2List{}))(text, tokens, separator);
  return tokens;
}

[[nodiscard]] inline std::string join(ProductResourceIDConvert& converter,
                                      const std::list<int>& values, const std::string& separator,
                                      std::string text = {}) {
  (converter.*get(CvtList2String{}))(values, text, separator);
  return text;
}

}  // namespace private_members

#endif  // PRIDC_TESTS_PRIVATE_MEMBERS_H_
