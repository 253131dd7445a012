#include "QuietServices.h"

#include <atomic>
#include <cstdarg>
#include <cstddef>
#include <cstring>
#include <optional>

#include <ace/Message_Block.h>

#include "Setting.h"
#include "TraceClient.h"

namespace quiet_services {
namespace {

// Any code but 0 means "absent": the converter keeps its default.
constexpr int kAbsent = 1;

// Read on every call of the converter that traces, so it must cost no more
// than a real service's test of its switch: one relaxed load.
std::atomic<bool> g_everyLevel{false};

std::optional<std::string> g_separator;

// The bytes of every body's arguments, kept so that reading them is work the
// compiler must do.
std::atomic<std::size_t> g_argumentBytes{0};

bool tracing() { return g_everyLevel.load(std::memory_order_relaxed); }

// Reads each argument that `format` converts: the narrow text of a %s to its
// NUL, the int of a %d. Returns the bytes of text read.
std::size_t readArguments(const wchar_t* format, va_list args) {
  std::size_t bytes = 0;
  for (const wchar_t* p = format; *p != L'\0'; ++p) {
    if (*p != L'%') continue;
    ++p;
    if (*p == L's') {
      bytes += std::strlen(va_arg(args, const char*));
    } else if (*p == L'd') {
      static_cast<void>(va_arg(args, int));
    } else if (*p != L'%') {
      break;  // no conversion the converter writes: the rest cannot be read safely
    }
  }
  return bytes;
}

// What a wrapper would write on entry or exit, read when tracing is on.
void readFunctionTrace(int /*module*/, const char* label) {
  if (tracing()) g_argumentBytes.fetch_add(std::strlen(label), std::memory_order_relaxed);
}

}  // namespace

void enableEveryLevel(bool on) { g_everyLevel.store(on, std::memory_order_relaxed); }

void setSeparator(const std::string& separator) { g_separator = separator; }

}  // namespace quiet_services

namespace vORNcommon {

TraceClient* TraceClient::Instance() {
  static TraceClient client;
  return &client;
}

bool TraceClient::checkValid(const _ETraceLevel& /*level*/, const int& /*module*/) {
  return quiet_services::tracing();
}

// Only reached after checkValid said yes. The body is read and dropped: no
// block is made, and trace() is handed null.
ACE_Message_Block* TraceClient::setBody(const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  const std::size_t bytes = quiet_services::readArguments(format, args);
  va_end(args);
  quiet_services::g_argumentBytes.fetch_add(bytes, std::memory_order_relaxed);
  return nullptr;
}

void TraceClient::trace(_ETraceLevel /*level*/, int /*module*/, ACE_Message_Block* body) {
  if (body != nullptr) body->release();
}

// A host's wrapper tests its switch on entry and on exit and writes a record
// only when it is on.
FuncTraceWrapper::FuncTraceWrapper(int module, const char* label)
    : m_module(module), m_label(label) {
  quiet_services::readFunctionTrace(m_module, m_label);
}

FuncTraceWrapper::~FuncTraceWrapper() { quiet_services::readFunctionTrace(m_module, m_label); }

}  // namespace vORNcommon

namespace vORNSetting {

Setting* Setting::instance() {
  static Setting setting;
  return &setting;
}

int Setting::getParamValue(const std::string& key, std::string& value) {
  if (key != "/vorn/eam/dn_separator" || !quiet_services::g_separator) {
    return quiet_services::kAbsent;
  }
  value = *quiet_services::g_separator;
  return 0;
}

}  // namespace vORNSetting
