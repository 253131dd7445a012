#ifndef PRIDC_SRC_TRACE_H_
#define PRIDC_SRC_TRACE_H_

// How the converter writes to the host's trace service.

#include <tuple>
#include <utility>

#include "TraceClient.h"

namespace vORNsac {
namespace trace {

// Every record of this library belongs to trace module 1. checkValid takes
// the module by reference, hence an object rather than a literal.
inline constexpr int kModule = 1;

inline constexpr vORNcommon::_ETraceLevel kDetail = vORNcommon::TRACE_DEBUG;
inline constexpr vORNcommon::_ETraceLevel kSummary = vORNcommon::TRACE_INFO;
inline constexpr vORNcommon::_ETraceLevel kParameter = vORNcommon::TRACE_NOTICE;
inline constexpr vORNcommon::_ETraceLevel kError = vORNcommon::TRACE_ERROR;

// Writes one message record when `level` is enabled for this library.
//
// `makeArgs` returns the format's arguments as a tuple and is only called
// when the level is enabled, so a disabled level formats nothing and does not
// even evaluate the arguments:
//
//   trace::message(trace::kDetail, L"Exit strFdn(%s)",
//                  [&] { return std::make_tuple(strFdn.c_str()); });
template <typename MakeArgs>
void message(vORNcommon::_ETraceLevel level, const wchar_t* format, MakeArgs&& makeArgs) {
  if (!vORNcommon::TraceClient::Instance()->checkValid(level, kModule)) return;
  ACE_Message_Block* body = std::apply(
      [format](auto... args) {
        return vORNcommon::TraceClient::Instance()->setBody(format, args...);
      },
      std::forward<MakeArgs>(makeArgs)());
  vORNcommon::TraceClient::Instance()->trace(level, kModule, body);
}

// A message without arguments.
inline void message(vORNcommon::_ETraceLevel level, const wchar_t* text) {
  message(level, text, [] { return std::tuple<>(); });
}

}  // namespace trace
}  // namespace vORNsac

#endif  // PRIDC_SRC_TRACE_H_
