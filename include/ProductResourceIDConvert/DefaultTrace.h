#ifndef VORN_PLATFORM_DEFAULT_TRACE_H_
#define VORN_PLATFORM_DEFAULT_TRACE_H_

// Configuration of the default trace service in
// libProductResourceIDConvertPlatform. A host that links its own trace
// service does not use this header. A host of the class over the C surface
// (PRIDC_CLASS_OVER_C) gets the same functions as inline code of its own over
// the pridc_ calls (DefaultTraceOverC.h), and links the C library alone.
//
// Records are single lines:
//   2026-12-22T16:10:12.123456Z L5 M1 T4242 <body>
// (UTC time stamp, level, module, kernel thread id, body). The body is UTF-8
// in which every character a common reader breaks lines at is escaped, so one
// record is always exactly one line, whether it is split at "\n" or, as
// Unicode-aware readers do, also at NEL, LS and PS:
//   \\  a backslash            \n \r \t  newline, carriage return, tab
//   \xNN one byte, in lower-case hex: any other C0 control and DEL, each
//        byte of invalid UTF-8, and each byte of a C1 control (U+0080..U+009F,
//        NEL among them: "\xc2\x85"), U+2028 and U+2029
// Nothing is written until a threshold is set.

#include <cstddef>
#include <initializer_list>
#include <string>

#include "PlatformExport.h"

namespace vORNcommon {
namespace default_trace {
VORN_PLATFORM_HOST_BEGIN

// Threshold that disables every record (the initial state).
constexpr int kOff = 0;

// Records of `level` and above pass; kOff (or any level above 5 that no
// record reaches) turns tracing off. Levels below 1 other than kOff are
// treated as 1. A record's level is one of 1..7 (the values the enumeration
// holds, 0 never passing): for any other value a host hands over, checkValid
// is false and trace writes nothing.
VORN_PLATFORM_DEFAULTS_API void setThreshold(int level);
VORN_PLATFORM_DEFAULTS_API int threshold();

// Module filter. By default every module passes. Modules 0..62 can be chosen
// one by one; the modules from 63 up share one switch.
VORN_PLATFORM_DEFAULTS_API void enableAllModules();
VORN_PLATFORM_DEFAULTS_API void enableOnlyModules(std::initializer_list<int> modules);
// The same for the `count` modules at `modules`.
VORN_PLATFORM_DEFAULTS_API void enableOnlyModules(const int* modules, std::size_t count);

// Writes records to standard error (the initial destination).
VORN_PLATFORM_DEFAULTS_API void writeToStderr();

// Appends records to the file at `path`, creating it if needed. `path` is
// UTF-8 on Windows (a path that is not is refused) and bytes elsewhere. On
// failure returns false, sets `error` to a message that names the file,
// quoted and escaped so that no name can break the message's line, and the
// reason, and keeps the previous destination.
[[nodiscard]] VORN_PLATFORM_DEFAULTS_API bool writeToFile(const std::string& path,
                                                          std::string& error);

// Receives each record as a file would hold it, but without its line end:
// `length` bytes at `record`, with no NUL after them.
using RecordSink = void (*)(void* context, const char* record, std::size_t length);

// Hands every record to `sink`, with `context`, instead of writing it; a
// null `sink` goes back to standard error. The sink is called on the thread
// that traced, under the lock that keeps records of concurrent threads
// apart, so calls never overlap.
// REQUIRES: `sink` returns, throws nothing and does not trace or change the
// destination; `context` stays valid until the destination changes again.
VORN_PLATFORM_DEFAULTS_API void writeToSink(RecordSink sink, void* context);

// Records that were dropped because the destination refused them (a full
// disk, a closed pipe, a closed descriptor) or memory ran out. Tracing never
// fails its caller, so this is how a host learns of it, e.g. to say so at
// exit. `lastError` is the errno value of the last loss (ENOMEM when memory
// ran out), to be read with std::generic_category(); 0 when nothing was lost.
struct LostRecords {
  unsigned long long count = 0;
  int lastError = 0;
};
// Since the process started. Thread-safe; never fails.
VORN_PLATFORM_DEFAULTS_API LostRecords lostRecords() noexcept;

// A host's own trace service, for a host that cannot link a TraceClient of
// its own (a host of the C surface). Each member that is set takes over that
// part of the service; a null one leaves it to the default. What a member
// throws passes to the caller of the service, but for `leave`, which runs in
// FuncTraceWrapper's destructor.
struct HostTrace {
  // checkValid.
  bool (*isEnabled)(void* context, int level, int module) = nullptr;
  // trace(): the body setBody made, `length` bytes at `text` with a NUL
  // after them. Called without a second check: checkValid passed already.
  void (*record)(void* context, int level, int module, const char* text,
                 std::size_t length) = nullptr;
  // FuncTraceWrapper: what enter returns, leave gets back, on the same
  // thread, in the order the wrappers nest.
  void* (*enter)(void* context, int module, const char* label) = nullptr;
  void (*leave)(void* context, void* frame) noexcept = nullptr;
  void* context = nullptr;
};

// Hands the service's parts to `host` (copied) from now on.
// REQUIRES: called before the converter is first made, and at most once: no
// FuncTraceWrapper may be alive while the parts change; `host.context` stays
// valid for the life of the process.
VORN_PLATFORM_DEFAULTS_API void forwardTo(const HostTrace& host);

VORN_PLATFORM_HOST_END
}  // namespace default_trace
}  // namespace vORNcommon

#if defined(PRIDC_CLASS_OVER_C)
#include "DefaultTraceOverC.h"
#endif

#endif  // VORN_PLATFORM_DEFAULT_TRACE_H_
