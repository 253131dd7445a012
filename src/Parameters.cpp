// The two network-element parameters, read once from the settings service.

#include "ProductResourceIDConvert.h"
#include "Setting.h"
#include "Trace.h"

namespace vORNsac {

namespace {

constexpr const char* kDefaultSeparator = ",";
constexpr const char* kDefaultLocalNM = "OS=1";
constexpr const char* kSeparatorKey = "/vorn/eam/dn_separator";
constexpr const char* kLocalNMKey = "/vorn/eam/dn_localne";

}  // namespace

std::string ProductResourceIDConvert::GetNEDNSeparator() const { return m_strNEDNSeparator; }

std::string ProductResourceIDConvert::GetLocalNM() const { return m_strLocalNM; }

int ProductResourceIDConvert::GetNEParameterFromXml() {
  // The members receive the lookups directly: a key the service does not
  // know leaves its default in place.
  m_strNEDNSeparator = kDefaultSeparator;
  m_strLocalNM = kDefaultLocalNM;

  int code = vORNSetting::Setting::instance()->getParamValue(kSeparatorKey, m_strNEDNSeparator);
  trace::message(trace::kParameter, L"GetNEParameterFromXml :  m_strNEDNSeparator = %s, iRet=%d",
                 [&] { return std::make_tuple(m_strNEDNSeparator.c_str(), code); });

  code = vORNSetting::Setting::instance()->getParamValue(kLocalNMKey, m_strLocalNM);
  trace::message(trace::kParameter, L"GetNEParameterFromXml :  m_strLocalNM = %s, iRet=%d",
                 [&] { return std::make_tuple(m_strLocalNM.c_str(), code); });
  return code;
}

}  // namespace vORNsac
