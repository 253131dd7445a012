// The trace and settings services as a quiet host provides them, linked into
// the benchmark in place of a host's own: tracing is off and no key is
// configured. Each trace member still reads its switch the way a real service
// does, so the figures include what asking a quiet service costs and nothing
// more.

#include <atomic>

#include <ace/Message_Block.h>

#include "Setting.h"
#include "TraceClient.h"

namespace {

// Never switched on: the benchmark measures the conversions with tracing off.
std::atomic<bool> tracingOn{false};

bool tracing() { return tracingOn.load(std::memory_order_relaxed); }

// Where a host's wrapper writes its record of `module` and `label`.
void writeFunctionRecord(int /*module*/, const char* /*label*/) {}

}  // namespace

namespace vORNcommon {

TraceClient* TraceClient::Instance() {
  static TraceClient client;
  return &client;
}

bool TraceClient::checkValid(const _ETraceLevel& /*level*/, const int& /*module*/) {
  return tracing();
}

// Only reached after checkValid said yes, which it never does here.
ACE_Message_Block* TraceClient::setBody(const wchar_t* /*format*/, ...) { return nullptr; }

void TraceClient::trace(_ETraceLevel /*level*/, int /*module*/, ACE_Message_Block* body) {
  if (body != nullptr) body->release();
}

// A host's wrapper tests its switch on entry and on exit and writes a record
// only when it is on, which it never is here.
FuncTraceWrapper::FuncTraceWrapper(int module, const char* label)
    : m_module(module), m_label(label) {
  if (tracing()) writeFunctionRecord(m_module, m_label);
}

FuncTraceWrapper::~FuncTraceWrapper() {
  if (tracing()) writeFunctionRecord(m_module, m_label);
}

}  // namespace vORNcommon

namespace vORNSetting {

Setting* Setting::instance() {
  static Setting setting;
  return &setting;
}

// No key is configured, so the converter keeps its defaults ("," and "OS=1").
int Setting::getParamValue(const std::string& /*key*/, std::string& /*value*/) { return 1; }

}  // namespace vORNSetting
