#ifndef VORN_PLATFORM_TRACE_CLIENT_H_
#define VORN_PLATFORM_TRACE_CLIENT_H_

// The trace service of the host server, as the converter library uses it.
//
// This header only declares the contract. The host links an implementation:
// its own, or the default one in libProductResourceIDConvertPlatform. No
// member is inline or virtual, so whichever definitions are linked are the
// ones called.

#include "PlatformExport.h"

class ACE_Message_Block;

namespace vORNcommon {
VORN_PLATFORM_HOST_BEGIN

// Severity of a record. The converter writes levels 1, 2, 3 and 5.
enum _ETraceLevel {
  TRACE_DEBUG = 1,    // entry and exit detail
  TRACE_INFO = 2,     // initialisation summary
  TRACE_NOTICE = 3,   // configuration values
  TRACE_WARNING = 4,  // not written by the converter
  TRACE_ERROR = 5,    // failures
};

class VORN_PLATFORM_API TraceClient {
 public:
  // Returns the process's trace client.
  // REQUIRES: never returns null; safe to call from any thread at any time
  // after the host has started.
  static TraceClient* Instance();

  // Returns true when a record of `level` for `module` is to be written.
  // REQUIRES: cheap and thread-safe; callers test it before they format
  // anything, on every call.
  bool checkValid(const _ETraceLevel& level, const int& module);

  // Builds a record body printf-style from a wide format. `%s` arguments are
  // narrow, NUL-terminated strings of arbitrary bytes; `%d` arguments are
  // signed 32-bit integers.
  // REQUIRES: thread-safe; the returned block is handed to trace().
  ACE_Message_Block* setBody(const wchar_t* format, ...);

  // Writes one record. Takes ownership of `body`: the caller never releases
  // it after this call.
  // REQUIRES: thread-safe; records of concurrent callers do not mix.
  void trace(_ETraceLevel level, int module, ACE_Message_Block* body);
};

// A scoped function trace: constructed at the start of a body, destroyed when
// the body ends on any path.
class VORN_PLATFORM_API FuncTraceWrapper {
 public:
  // REQUIRES: `label` outlives the wrapper (callers pass string literals).
  FuncTraceWrapper(int module, const char* label);
  ~FuncTraceWrapper();

  FuncTraceWrapper(const FuncTraceWrapper&) = delete;
  FuncTraceWrapper& operator=(const FuncTraceWrapper&) = delete;

 private:
  int m_module;
  const char* m_label;
};

VORN_PLATFORM_HOST_END
}  // namespace vORNcommon

#endif  // VORN_PLATFORM_TRACE_CLIENT_H_
