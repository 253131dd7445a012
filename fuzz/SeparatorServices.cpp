#include "SeparatorServices.h"

#include "Setting.h"
#include "TraceClient.h"

namespace separator_services {
namespace {

// Any code but 0 means "absent"; the converter keeps its default.
constexpr int kAbsent = 1;

std::string g_separator = ",";
vORNSetting::Setting g_setting;
vORNcommon::TraceClient g_traceClient;

}  // namespace

void setSeparator(const std::string& separator) { g_separator = separator; }

}  // namespace separator_services

namespace vORNSetting {

Setting* Setting::instance() { return &separator_services::g_setting; }

int Setting::getParamValue(const std::string& key, std::string& value) {
  if (key != "/vorn/eam/dn_separator") return separator_services::kAbsent;
  value = separator_services::g_separator;
  return 0;
}

}  // namespace vORNSetting

namespace vORNcommon {

TraceClient* TraceClient::Instance() { return &separator_services::g_traceClient; }

bool TraceClient::checkValid(const _ETraceLevel&, const int&) { return true; }

ACE_Message_Block* TraceClient::setBody(const wchar_t*, ...) { return nullptr; }

void TraceClient::trace(_ETraceLevel, int, ACE_Message_Block*) {}

FuncTraceWrapper::FuncTraceWrapper(int module, const char* label)
    : m_module(module), m_label(label) {}

FuncTraceWrapper::~FuncTraceWrapper() {
  // Function traces are thrown away like the rest.
  static_cast<void>(m_module);
  static_cast<void>(m_label);
}

}  // namespace vORNcommon
