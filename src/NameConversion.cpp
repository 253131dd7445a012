// Resource DN <-> FDN: the product hooks and the adapter entry points that
// wrap them.

#include "ProductResourceIDConvert.h"
#include "Trace.h"

namespace vORNsac {

long ProductResourceIDConvert::resourceId2Fdn(const std::string& resourceId, std::string& fdn) {
  vORNcommon::FuncTraceWrapper scope(trace::kModule, "ProductResourceIDConvert, oid2Fdn()");
  fdn = resourceId;
  return 0;
}

long ProductResourceIDConvert::fdn2ResourceId(const std::string& fdn, std::string& resourceId) {
  vORNcommon::FuncTraceWrapper scope(trace::kModule, "ProductResourceIDConvert, fdn2Oid()");
  resourceId = fdn;
  return 0;
}

int ProductResourceIDConvert::AdpResDN2FDN(const std::string& strResDN, std::string& strFdn) {
  trace::message(trace::kDetail, L"AdpResDN2FDN: Use product dll resourceId2Fdn strResDN(%s)",
                 [&] { return std::make_tuple(strResDN.c_str()); });
  const int code = static_cast<int>(resourceId2Fdn(strResDN, strFdn));
  if (code != 0) {
    trace::message(trace::kError,
                   L"AdpResDN2FDN: resourceId2Fdn return error! strResDN(%s), iRet=%d",
                   [&] { return std::make_tuple(strResDN.c_str(), code); });
    return -1;
  }
  trace::message(trace::kDetail, L"AdpResDN2FDN: Exit resourceId2Fdn strFdn(%s)",
                 [&] { return std::make_tuple(strFdn.c_str()); });
  return 0;
}

int ProductResourceIDConvert::AdpFDN2ResDN(const std::string& strFdn, std::string& strResDN) {
  // Cleared first so that a failing hook leaves no stale text; skipped when
  // the caller passes one string for both, which would erase the input.
  if (&strResDN != &strFdn) strResDN.clear();
  trace::message(trace::kDetail, L"AdpFDN2ResDN:  Use product dll fdn2ResourceId in strFdn(%s)",
                 [&] { return std::make_tuple(strFdn.c_str()); });
  const int code = static_cast<int>(fdn2ResourceId(strFdn, strResDN));
  if (code != 0) {
    trace::message(trace::kError, L"AdpFDN2ResDN: fdn2ResourceId return error! strFdn(%s), iRet=%d",
                   [&] { return std::make_tuple(strFdn.c_str(), code); });
    return -1;
  }
  trace::message(trace::kDetail, L"AdpFDN2ResDN: Exit fdn2ResourceId strResDN(%s)",
                 [&] { return std::make_tuple(strResDN.c_str()); });
  return 0;
}

}  // namespace vORNsac
