// The plugin of ServicesPlugin.h: the class over C (PRIDC_CLASS_OVER_C) and
// services of its own (PRIDC_HOST_SERVICES), so the first instance() hands
// the library callbacks in this module.

#include <ProductResourceIDConvert.h>
#include <Setting.h>
#include <TraceClient.h>

#include <algorithm>
#include <cstdarg>
#include <cstddef>
#include <cstring>
#include <string>

#include "ServicesPlugin.h"

#if defined(_WIN32)
#define SERVICES_PLUGIN_EXPORT __declspec(dllexport)
#else
#define SERVICES_PLUGIN_EXPORT __attribute__((visibility("default")))
#endif

namespace {

ServicesPluginLog* g_log = nullptr;

// A record's body: text of the plugin's own, handed out under the name of
// the contract's type, as a host without ACE does.
struct Body {
  std::string text;
};

}  // namespace

extern "C" SERVICES_PLUGIN_EXPORT int services_plugin_start(ServicesPluginLog* log);

int services_plugin_start(ServicesPluginLog* log) {
  g_log = log;
  return vORNsac::ProductResourceIDConvert::instance() != nullptr ? 0 : 1;
}

extern "C" SERVICES_PLUGIN_EXPORT int services_plugin_trace_to_sink(ServicesPluginLog* log);

int services_plugin_trace_to_sink(ServicesPluginLog* log) {
  const pridc_trace_sink sink = [](void* context, const char* /*record*/, std::size_t /*length*/) {
    ++static_cast<ServicesPluginLog*>(context)->records;
  };
  return pridc_trace_level(5) == PRIDC_OK && pridc_trace_to_sink(sink, log) == PRIDC_OK ? 0 : 1;
}

namespace vORNSetting {

Setting* Setting::instance() {
  static Setting setting;
  return &setting;
}

int Setting::getParamValue(const std::string& key, std::string& value) {
  ++g_log->lookups;
  if (key != "/vorn/eam/dn_separator") return 1;
  value = SERVICES_PLUGIN_SEPARATOR;
  return 0;
}

}  // namespace vORNSetting

namespace vORNcommon {

TraceClient* TraceClient::Instance() {
  static TraceClient client;
  return &client;
}

bool TraceClient::checkValid(const _ETraceLevel& /*level*/, const int& /*module*/) { return true; }

ACE_Message_Block* TraceClient::setBody(const wchar_t* format, ...) {
  // The class over C hands the formatted text as the one argument of L"%s".
  va_list args;
  va_start(args, format);
  Body* const body = new Body{va_arg(args, const char*)};
  va_end(args);
  return reinterpret_cast<ACE_Message_Block*>(body);
}

void TraceClient::trace(_ETraceLevel /*level*/, int /*module*/, ACE_Message_Block* body) {
  const Body* const text = reinterpret_cast<const Body*>(body);
  ++g_log->records;
  const std::size_t kept = std::min(text->text.size(), sizeof g_log->lastRecord - 1);
  std::memcpy(g_log->lastRecord, text->text.data(), kept);
  g_log->lastRecord[kept] = '\0';
  delete text;
}

FuncTraceWrapper::FuncTraceWrapper(int module, const char* label)
    : m_module(module), m_label(label) {}

FuncTraceWrapper::~FuncTraceWrapper() {
  // The converter's, with a label.
  if (m_module == 1 && m_label != nullptr) ++g_log->functionTraces;
}

}  // namespace vORNcommon
