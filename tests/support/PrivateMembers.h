#ifndef PRIDC_TESTS_PRIVATE_MEMBERS_H_
#define PRIDC_TESTS_PRIVATE_MEMBERS_H_

// The converter's private members, for the tests that need them: the two
// text helpers, and the two statics that show the state a fault leaves.
//
// An explicit instantiation may name private members, and a friend defined
// in the instantiated class hands the pointer out. This keeps test hooks out
// of the public header.

#include <list>
#include <string>

#include <ace/Thread_Mutex.h>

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

struct InstanceSlot {
  using type = ProductResourceIDConvert**;
  friend type get(InstanceSlot);
};
template struct Expose<InstanceSlot, &ProductResourceIDConvert::_instance>;

struct Lock {
  using type = ACE_Thread_Mutex*;
  friend type get(Lock);
};
template struct Expose<Lock, &ProductResourceIDConvert::m_mutex>;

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
