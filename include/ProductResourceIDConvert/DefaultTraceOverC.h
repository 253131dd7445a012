#ifndef VORN_PLATFORM_DEFAULT_TRACE_OVER_C_H_
#define VORN_PLATFORM_DEFAULT_TRACE_OVER_C_H_

// What DefaultTrace.h declares, for a host of the class over the C surface
// (PRIDC_CLASS_OVER_C): inline code of the host's own, compiled with the
// host's std::string, over the pridc_ calls that configure the library's
// default trace service, so that a host of the linked class keeps its
// source. DefaultTrace.h includes it; the host links the C library alone.
//
// Each function does what the linked one does, with the same records and
// messages (the library writes them), but for three things: memory that
// runs out in the library is std::bad_alloc, anything else that fails inside
// std::runtime_error; a threshold above 5, which no record of the converter
// reaches, turns tracing off, and threshold() then gives kOff; and the parts
// of forwardTo() are what the member that made the call rethrows when they
// throw, as the host's own services are (HostServicesOverC.h).

// Included by DefaultTrace.h, after its declarations, and never alone.
#if !defined(VORN_PLATFORM_DEFAULT_TRACE_H_)
#error "include DefaultTrace.h, which includes this header"
#endif

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>

#include "CallsOverC.h"
#include "ProductResourceIDConvertC.h"

namespace vORNcommon {
namespace default_trace {
VORN_PLATFORM_HOST_BEGIN

namespace over_c {

// A sink of another calling convention than the library's (a host built
// with another default, /Gz): called through one of the library's. The one
// the library holds is kept until the next writeToSink() has replaced it.
struct SinkCall {
  RecordSink sink;
  void* context;
};

PRIDC_OVER_C_LOCAL inline void PRIDC_CALL callSink(void* call, const char* record,
                                                   std::size_t length) {
  const SinkCall& given = *static_cast<const SinkCall*>(call);
  given.sink(given.context, record, length);
}

PRIDC_OVER_C_LOCAL inline int writeToSinkCall(RecordSink sink, void* context) {
  static std::mutex mutex;
  static std::unique_ptr<SinkCall> current;
  std::unique_ptr<SinkCall> call(sink != nullptr ? new SinkCall{sink, context} : nullptr);
  const std::lock_guard<std::mutex> lock(mutex);
  const int status = call ? pridc_trace_to_sink(&callSink, call.get()) : pridc_trace_to_stderr();
  if (status == PRIDC_OK) current.swap(call);
  return status;
}

// The parts that forwardTo() handed over, for the callbacks below.
PRIDC_OVER_C_LOCAL inline HostTrace& forwarded() {
  static HostTrace given;
  return given;
}

PRIDC_OVER_C_LOCAL inline int PRIDC_CALL isEnabled(void* /*context*/, int level, int module,
                                                   int* enabled) noexcept {
  return vORNsac::pridc_over_c::callService([&] {
    const HostTrace& host = forwarded();
    *enabled = host.isEnabled(host.context, level, module) ? 1 : 0;
    return PRIDC_OK;
  });
}

PRIDC_OVER_C_LOCAL inline int PRIDC_CALL record(void* /*context*/, int level, int module,
                                                const char* text, std::size_t length) noexcept {
  return vORNsac::pridc_over_c::callService([&] {
    const HostTrace& host = forwarded();
    host.record(host.context, level, module, text, length);
    return PRIDC_OK;
  });
}

PRIDC_OVER_C_LOCAL inline int PRIDC_CALL enter(void* /*context*/, int module, const char* label,
                                               void** frame) noexcept {
  return vORNsac::pridc_over_c::callService([&] {
    const HostTrace& host = forwarded();
    *frame = host.enter(host.context, module, label);
    return PRIDC_OK;
  });
}

PRIDC_OVER_C_LOCAL inline int PRIDC_CALL leave(void* /*context*/, void* frame) noexcept {
  const HostTrace& host = forwarded();
  host.leave(host.context, frame);
  return PRIDC_OK;
}

}  // namespace over_c

inline void setThreshold(int level) {
  // As the linked service reads it: below 1 is 1 (but kOff), and above 5
  // no record of the converter passes.
  const int threshold = level == kOff || level > 5 ? kOff : (level < 1 ? 1 : level);
  vORNsac::pridc_over_c::throwOnFailure(pridc_trace_level(threshold));
}

inline int threshold() {
  int level = kOff;
  vORNsac::pridc_over_c::throwOnFailure(pridc_trace_threshold(&level));
  return level;
}

inline void enableAllModules() { vORNsac::pridc_over_c::throwOnFailure(pridc_trace_all_modules()); }

inline void enableOnlyModules(const int* modules, std::size_t count) {
  vORNsac::pridc_over_c::throwOnFailure(pridc_trace_modules(modules, count));
}

inline void enableOnlyModules(std::initializer_list<int> modules) {
  enableOnlyModules(modules.begin(), modules.size());
}

inline void writeToStderr() { vORNsac::pridc_over_c::throwOnFailure(pridc_trace_to_stderr()); }

inline bool writeToFile(const std::string& path, std::string& error) {
  return vORNsac::pridc_over_c::configure(
      error, [&](char* message, std::size_t size, std::size_t* length) {
        return pridc_trace_to_file_path(path.data(), path.size(), message, size, length);
      });
}

inline void writeToSink(RecordSink sink, void* context) {
  // The library's own kind of sink goes to it as it is, so that the
  // library keeps its module loaded.
  if constexpr (std::is_same_v<RecordSink, pridc_trace_sink>) {
    vORNsac::pridc_over_c::throwOnFailure(pridc_trace_to_sink(sink, context));
  } else {
    vORNsac::pridc_over_c::throwOnFailure(over_c::writeToSinkCall(sink, context));
  }
}

inline LostRecords lostRecords() noexcept {
  LostRecords lost;
  std::uint64_t count = 0;
  int lastError = 0;
  if (pridc_trace_lost_records(&count, &lastError) == PRIDC_OK) {
    lost.count = count;
    lost.lastError = lastError;
  }
  return lost;
}

inline void forwardTo(const HostTrace& host) {
  // At most once per module: the callbacks read the parts without a lock.
  static std::atomic<bool> taken{false};
  if (taken.exchange(true)) return;
  over_c::forwarded() = host;
  pridc_trace_service service = {};
  service.struct_size = sizeof service;
  if (host.isEnabled != nullptr) service.is_enabled = &over_c::isEnabled;
  if (host.record != nullptr) service.record = &over_c::record;
  if (host.enter != nullptr) service.enter = &over_c::enter;
  if (host.leave != nullptr) service.leave = &over_c::leave;
  // Refused (PRIDC_E_STATE) when the converter was made already or a trace
  // service was handed over before: that one stays.
  static_cast<void>(pridc_use_trace(&service, nullptr));
}

VORN_PLATFORM_HOST_END
}  // namespace default_trace
}  // namespace vORNcommon

#endif  // VORN_PLATFORM_DEFAULT_TRACE_OVER_C_H_
