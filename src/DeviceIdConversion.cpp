// Device ID <-> DN.

#include <cstdint>

#include <ace/OS_NS_stdio.h>

#include "DeviceIdDn.h"
#include "DnParsing.h"
#include "ProductResourceIDConvert.h"
#include "Trace.h"

namespace vORNsac {

int ProductResourceIDConvert::AdpDevID2FDN(unsigned int devId, std::string& strFdn) {
  strFdn.clear();
  char text[21] = {};
  // The ID is written as a signed 32-bit number (IDs from 2^31 up come out
  // negative), also where long has 64 bits.
  const long signedId = static_cast<std::int32_t>(devId);
  // The format is the table's, each of whose entries is checked at compile
  // time to take one long (DeviceIdDn.h); the compiler cannot follow the
  // lookup to check it here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  ACE_OS::snprintf(text, 20, shared::deviceIdRange(devId).format, signedId);
#pragma GCC diagnostic pop
  strFdn.assign(text);
  return 0;
}

int ProductResourceIDConvert::AdpDevID2ResDN(const unsigned int& devId, std::string& strResDN) {
  strResDN.clear();
  AdpDevID2FDN(devId, strResDN);
  return 0;
}

int ProductResourceIDConvert::AdpResDN2DevID(const std::string& strResDN, unsigned int& devId) {
  const std::int64_t id = shared::dn::deviceIdOfDn(strResDN, m_strNEDNSeparator);
  if (id == shared::dn::kNoDeviceIdNumber) {
    trace::message(trace::kError, L"AdpResDN2DevID: get DevID failed! strResDN(%s)",
                   [&] { return std::make_tuple(strResDN.c_str()); });
    devId = 0;
    return -1;
  }
  devId = static_cast<std::uint32_t>(id);
  return 0;
}

int ProductResourceIDConvert::AdpFDN2DevID(const std::string& strFdn, unsigned int& devId) {
  devId = 0;
  const int code = AdpResDN2DevID(strFdn, devId);
  if (code == 0) return 0;
  trace::message(trace::kError,
                 L"ProductResourceIDConvert::AdpFDN2DevID return error, strFdn=%s, iRet=%d",
                 [&] { return std::make_tuple(strFdn.c_str(), code); });
  return -1;
}

}  // namespace vORNsac
