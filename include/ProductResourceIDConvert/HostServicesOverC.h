#ifndef PRODUCT_RESOURCE_ID_CONVERT_HOST_SERVICES_OVER_C_H_
#define PRODUCT_RESOURCE_ID_CONVERT_HOST_SERVICES_OVER_C_H_

// The host's own settings and trace services, handed to the library through
// the C surface for the class over C (ProductResourceIDConvertOverC.h, which
// includes this header with PRIDC_HOST_SERVICES). A
// host that defines PRIDC_HOST_SERVICES, besides the class over C, and links
// its own vORNSetting::Setting, vORNcommon::TraceClient and
// vORNcommon::FuncTraceWrapper (the members Setting.h and TraceClient.h
// declare) gets them used by the converter: the first instance() or
// destroy() hands the callbacks below to pridc_use_settings and
// pridc_use_trace before the library first uses a service. The converter
// then asks them what it asks linked-in services: the same keys in the same
// order, the same levels, modules, record texts and function labels.
//
// The callbacks run on the thread that called the library. An exception of
// a host service is caught here, never unwinds through the library's C
// frames, and is kept for the member function that made the C call, which
// rethrows it; the library meanwhile fails that call as it would fail it on
// that exception (nothing half made is kept, the lock is released).
//
// The library takes services once, before its converter first exists: when
// a C caller or another module of the host made the converter first, or
// handed services over first, those stay, and these are not used. It keeps
// this module loaded from then on, so that the host may unload it.
//
// The service classes are declared in an inline namespace for such a host
// (PlatformExport.h), so that the libraries, which define and call classes
// of the same names, never bind to the host's by name, nor the host's
// callbacks below to the libraries'.

#include <cstddef>
#include <exception>
#include <memory>
#include <new>
#include <string>

#include "CallsOverC.h"
#include "ProductResourceIDConvertC.h"
#include "Setting.h"
#include "TraceClient.h"

namespace vORNsac {
namespace pridc_over_c {

// Setting::getParamValue, its code and its string as the linked class sees
// them (answerLookup).
PRIDC_OVER_C_LOCAL inline int PRIDC_CALL lookUpSetting(void* /*context*/, const char* key,
                                                       std::size_t keyLength,
                                                       pridc_value* value) noexcept {
  return answerLookup(key, keyLength, value, [](const std::string& name, std::string& text) {
    return vORNSetting::Setting::instance()->getParamValue(name, text);
  });
}

PRIDC_OVER_C_LOCAL inline int PRIDC_CALL isTraceEnabled(void* /*context*/, int level, int module,
                                                        int* enabled) noexcept {
  return callService([&] {
    const auto traceLevel = static_cast<vORNcommon::_ETraceLevel>(level);
    *enabled = vORNcommon::TraceClient::Instance()->checkValid(traceLevel, module) ? 1 : 0;
    return PRIDC_OK;
  });
}

// The library has formatted the record; the host's service gets its text as
// the one argument of a format of its own, so that no '%' in it is read as
// a conversion.
PRIDC_OVER_C_LOCAL inline int PRIDC_CALL writeTraceRecord(void* /*context*/, int level, int module,
                                                          const char* text,
                                                          std::size_t /*length*/) noexcept {
  return callService([&] {
    ACE_Message_Block* body = vORNcommon::TraceClient::Instance()->setBody(L"%s", text);
    vORNcommon::TraceClient::Instance()->trace(static_cast<vORNcommon::_ETraceLevel>(level), module,
                                               body);
    return PRIDC_OK;
  });
}

// A function trace of the library is one of the host's, alive from enter to
// leave.
PRIDC_OVER_C_LOCAL inline int PRIDC_CALL enterFunction(void* /*context*/, int module,
                                                       const char* label, void** frame) noexcept {
  return callService([&] {
    *frame = std::make_unique<vORNcommon::FuncTraceWrapper>(module, label).release();
    return PRIDC_OK;
  });
}

PRIDC_OVER_C_LOCAL inline int PRIDC_CALL leaveFunction(void* /*context*/, void* frame) noexcept {
  return callService([&] {
    delete static_cast<vORNcommon::FuncTraceWrapper*>(frame);
    return PRIDC_OK;
  });
}

// Hands the callbacks above to the library; the class over C calls it once,
// before its first call that may make or destroy the converter.
PRIDC_OVER_C_LOCAL inline void handOverHostServices() noexcept {
  // PRIDC_E_STATE: the library has its services already (see above).
  static_cast<void>(pridc_use_settings(&lookUpSetting, nullptr));
  pridc_trace_service service = {};
  service.struct_size = sizeof service;
  service.is_enabled = &isTraceEnabled;
  service.record = &writeTraceRecord;
  service.enter = &enterFunction;
  service.leave = &leaveFunction;
  static_cast<void>(pridc_use_trace(&service, nullptr));
}

}  // namespace pridc_over_c
}  // namespace vORNsac

#endif  // PRODUCT_RESOURCE_ID_CONVERT_HOST_SERVICES_OVER_C_H_
