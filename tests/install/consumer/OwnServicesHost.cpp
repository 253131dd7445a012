// A host that brings its own trace and settings services and links only the
// converter library: the library's references to the services bind to the
// definitions below. It prints the FDN of device 42 and the DN separator its
// settings gave.

#include <ProductResourceIDConvert.h>
#include <Setting.h>
#include <TraceClient.h>

#include <ace/Message_Block.h>

#include <cstdio>
#include <string>

namespace vORNcommon {

TraceClient* TraceClient::Instance() {
  static TraceClient client;
  return &client;
}

// This host writes no records, so the converter never asks for a body.
bool TraceClient::checkValid(const _ETraceLevel&, const int&) { return false; }

ACE_Message_Block* TraceClient::setBody(const wchar_t*, ...) { return nullptr; }

void TraceClient::trace(_ETraceLevel, int, ACE_Message_Block* body) {
  if (body != nullptr) body->release();
}

FuncTraceWrapper::FuncTraceWrapper(int module, const char* label)
    : m_module(module), m_label(label) {}

FuncTraceWrapper::~FuncTraceWrapper() {
  // Nor does it keep function traces.
  static_cast<void>(m_module);
  static_cast<void>(m_label);
}

}  // namespace vORNcommon

namespace vORNSetting {

Setting* Setting::instance() {
  static Setting setting;
  return &setting;
}

int Setting::getParamValue(const std::string& key, std::string& value) {
  if (key != "/vorn/eam/dn_separator") return 1;
  value = ";";
  return 0;
}

}  // namespace vORNSetting

int main() {
  vORNsac::ProductResourceIDConvert* converter = vORNsac::ProductResourceIDConvert::instance();
  std::string fdn;
  converter->AdpDevID2FDN(42, fdn);
  std::printf("%s separator=%s\n", fdn.c_str(), converter->GetNEDNSeparator().c_str());
  vORNsac::ProductResourceIDConvert::destroy();
  return 0;
}
