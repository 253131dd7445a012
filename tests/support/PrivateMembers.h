#ifndef PRIDC_TESTS_PRIVATE_MEMBERS_H_
#define PRIDC_TESTS_PRIVATE_MEMBERS_H_

// Pointers to the converter's private text helpers, for their tests.
//
// An explicit instantiation may name private members, and a friend defined
// in the instantiated class hands the pointer out. This keeps test hooks out
// of the public header.

#include <list>
#include <string>

#include "ProductResourceIDConvert.h"

namespace private_members {

using vORNsac::ProductResourceIDConvert;

template <typename Tag, typename Tag::type Member>
struct Expose {
  friend typename Tag::type get(Tag) { return Member; }
};

struct CvtString2List {
  using type = void (ProductResourceIDConvert::*)(const std::string&, std::list<std::string>&,
                                                  const std::string&);
  friend type get(CvtString2List);
};
template struct Expose<CvtString2List, &ProductResourceIDConvert::CvtString2List>;

struct CvtList2String {
  using type = void (ProductResourceIDConvert::*)(const std::list<int>&, std::string&,
                                                  const std::string&);
  friend type get(CvtList2String);
};
template struct Expose<CvtList2String, &ProductResourceIDConvert::CvtList2String>;

inline std::list<std::string> split(ProductResourceIDConvert& converter, const std::string& text,
                                    const std::string& separator,
                                    std::list<std::string> tokens = {}) {
  (converter.*get(CvtString2List{}))(text, tokens, separator);
  return tokens;
}

inline std::string join(ProductResourceIDConvert& converter, const std::list<int>& values,
                        const std::string& separator, std::string text = {}) {
  (converter.*get(CvtList2String{}))(values, text, separator);
  return text;
}

}  // namespace private_members

#endif  // PRIDC_TESTS_PRIVATE_MEMBERS_H_
