#ifndef PRODUCT_RESOURCE_ID_CONVERT_OVER_C_H_
#define PRODUCT_RESOURCE_ID_CONVERT_OVER_C_H_

// vORNsac::ProductResourceIDConvert as inline code over the C surface, for
// hosts that cannot link the C++ class: those built with another compiler or
// another C++ run-time than the libraries (Microsoft's compiler, libc++,
// libstdc++'s old string). ProductResourceIDConvert.h includes this header
// when PRIDC_CLASS_OVER_C is defined, and by default under Microsoft's
// compiler (ClassOverC.h); the host links the C library alone
// (ProductResourceIDConvertC.lib, -lProductResourceIDConvertC).
//
// The code below is compiled by the host's compiler, with the host's
// std::string; only the pridc_ functions cross to the libraries, so no C++
// type, exception or memory crosses. It needs no ACE header and no C++
// symbol of the libraries. The members behave as the linked class's: the
// same results and outputs, the same trace records (the library's converter
// writes them), the one converter of the process and its parameters.
// Exceptions: memory that runs out in the library is std::bad_alloc; an
// exception of a host service handed over with PRIDC_HOST_SERVICES
// (HostServicesOverC.h) is rethrown by the member whose call caused it (the
// first of that call, its cause); a member called from inside a service to
// make or destroy the converter while the library makes or destroys it is
// a std::logic_error, at once; anything else that fails inside is a
// std::runtime_error.
//
// With PRIDC_HOST_SERVICES defined as well, the first instance() or
// destroy() hands the host's own vORNSetting::Setting,
// vORNcommon::TraceClient and FuncTraceWrapper to the library before it
// first uses a service; without it
// the library uses its default services, configured through the pridc_
// calls (pridc_load_settings, pridc_trace_level, ...).

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "CallsOverC.h"
#include "ProductResourceIDConvertC.h"

#if defined(PRIDC_HOST_SERVICES)
#include "HostServicesOverC.h"
#endif

namespace vORNsac {

// Not part of the class: what its members share.
namespace pridc_over_c {

// Calls `produce(buffer, size, &length)`, a C function that writes text by
// the rules of text out, with room for `capacity` bytes of text, and leaves
// its text in `out` (the empty string when it fails). Returns its status.
// The capacity is chosen to fit, for a second call would trace a second
// time; it is made only when a result is longer than the rule lets it be.
template <typename Produce>
PRIDC_OVER_C_LOCAL int writeText(std::string& out, std::size_t capacity, const Produce& produce) {
  out.resize(capacity);
  std::size_t length = 0;
  int status = produce(&out[0], capacity + 1, &length);
  if (status == PRIDC_E_BUFFER) {
    out.resize(length);
    status = produce(&out[0], length + 1, &length);
  }
  out.resize(status == PRIDC_OK || status == PRIDC_E_CONVERSION ? length : 0);
  return status;
}

// A parameter of the converter, which the library gives as text out.
using ReadParameter = int(PRIDC_CALL*)(const pridc_converter*, char*, std::size_t, std::size_t*);
PRIDC_OVER_C_LOCAL inline std::string readParameter(ReadParameter read,
                                                    const pridc_converter* converter) {
  char text[64];
  std::size_t length = 0;
  const int status = read(converter, text, sizeof text, &length);
  if (status == PRIDC_OK) return std::string(text, length);
  if (status != PRIDC_E_BUFFER) throwOnFailure(status);
  std::string longer;
  throwOnFailure(writeText(longer, length, [&](char* buffer, std::size_t size, std::size_t* got) {
    return read(converter, buffer, size, got);
  }));
  return longer;
}

// A member from DN to DN: `convert(input, length, buffer, size, &length,
// &result)` is its C function on the member's object. The DN hooks of this
// product give their input back, so the input's length is the capacity. One
// string for input and output (which the class allows) is written through a
// second one, so that the input is read whole first.
template <typename Result, typename Convert>
PRIDC_OVER_C_LOCAL Result dnToDn(const std::string& input, std::string& output,
                                 const Convert& convert) {
  Result result = 0;
  std::string written;
  std::string& out = &output == &input ? written : output;
  throwOnFailure(
      writeText(out, input.size(), [&](char* buffer, std::size_t size, std::size_t* got) {
        return convert(input.data(), input.size(), buffer, size, got, &result);
      }));
  if (&out != &output) output.swap(written);
  return result;
}

// A member from a device ID to its DN: `convert` is its C function. The
// output is cleared first, as the class clears it, and a device ID's DN
// always fits PRIDC_DEVID_DN_MAX.
using DevIdToDn = int(PRIDC_CALL*)(pridc_converter*, std::uint32_t, char*, std::size_t,
                                   std::size_t*, int*);
PRIDC_OVER_C_LOCAL inline int devIdToDn(DevIdToDn convert, pridc_converter* converter,
                                        unsigned int devId, std::string& out) {
  out.clear();
  char text[PRIDC_DEVID_DN_MAX + 1];
  std::size_t length = 0;
  int result = 0;
  throwOnFailure(convert(converter, devId, text, sizeof text, &length, &result));
  out.assign(text, length);
  return result;
}

}  // namespace pridc_over_c

class PRIDC_OVER_C_LOCAL ProductResourceIDConvert {
 public:
  // Each member does what the linked class's member of the same name does,
  // on the library's converter (the results, the outputs, the trace records
  // and the services asked are the same), and throws what this header's
  // first comment says.

  // --- Lifecycle ---------------------------------------------------------

  // Returns the one converter, creating and initialising it on the first
  // call: this module's object for the library's one converter, the same
  // pointer every time. Returns null only when the library's static lock
  // cannot be taken.
  static ProductResourceIDConvert* instance();

  // Deletes the library's converter, if there is one, so that the next
  // instance() builds and initialises a fresh one. When a service fails in
  // the destructor's function trace, the converter is gone all the same,
  // and the failure is thrown; when the call comes from inside a service
  // while the converter is made or destroyed, nothing changes.
  // REQUIRES: no thread still uses a pointer obtained before the call.
  static void destroy();

  // Reads the parameters unless they were read already; `arg` is unused.
  // Always returns 0.
  long initialize(void* arg);

  // Traces only; the converter stays usable. Always returns 0.
  long finalize();

  // Member-wise copies of the two parameters; no trace, no static state.
  // The copy is an object of the library's, which this one owns; like the
  // linked class's copies it is never destroyed, its destructor being
  // private.
  ProductResourceIDConvert(const ProductResourceIDConvert& other);
  ProductResourceIDConvert& operator=(const ProductResourceIDConvert& other);

  // --- Network-element parameters -----------------------------------------

  // The separator between DN components ("," unless configured).
  std::string GetNEDNSeparator() const;
  // The DN of the local NM ("OS=1" unless configured).
  std::string GetLocalNM() const;

  // --- Resource DN and FDN ------------------------------------------------

  // Product hooks. This product's rule is the identity: the output is the
  // input. Both return 0. Each holds a function trace.
  long resourceId2Fdn(const std::string& resourceId, std::string& fdn);
  long fdn2ResourceId(const std::string& fdn, std::string& resourceId);

  // Adapter entry points around the hooks, traced at level 1. Return 0, or
  // -1 when the hook fails. The input and the output may be one string.
  int AdpResDN2FDN(const std::string& strResDN, std::string& strFdn);
  int AdpFDN2ResDN(const std::string& strFdn, std::string& strResDN);

  // --- Device ID ----------------------------------------------------------
  //
  // As with the linked class, a device-ID conversion that succeeds traces
  // nothing and calls no service; only a DN that yields no device ID is
  // traced (level 5, naming the DN).

  // Writes the one-component DN of `devId` ("NE=42", "OS=1", "EMS=...",
  // "ONE=..."), the keyword chosen by the ID's range; the number is written
  // as signed 32-bit decimal, so 4294967295 gives "NE=-1". Always 0.
  int AdpDevID2FDN(unsigned int devId, std::string& strFdn);
  int AdpDevID2ResDN(const unsigned int& devId, std::string& strResDN);

  // Reads the number after the first "=" of the DN's first non-empty
  // component (split at the DN separator). The number is decimal with an
  // optional sign and may be written signed ("-1") or unsigned
  // ("4294967295"); text after the digits is ignored and no digits read as
  // 0. Returns -1 with `devId` 0 when there is no component, it has no "=",
  // or the number lies outside -2147483648 ... 4294967295.
  int AdpResDN2DevID(const std::string& strResDN, unsigned int& devId);
  int AdpFDN2DevID(const std::string& strFdn, unsigned int& devId);

 private:
  // The library's object this one stands for: the one converter, or a copy
  // that this object owns.
  ProductResourceIDConvert(pridc_converter* handle, bool ownsHandle)
      : m_handle(handle), m_ownsHandle(ownsHandle) {}
  ~ProductResourceIDConvert() {
    if (m_ownsHandle) static_cast<void>(pridc_converter_release(handle()));
  }

  // The object instance() hands out; it follows the library's one converter
  // from one instance() to the next.
  static ProductResourceIDConvert& theOne() {
    static ProductResourceIDConvert one(nullptr, false);
    return one;
  }

  // The static members are the first to reach the library, and both trace:
  // they hand the host's services over first, with PRIDC_HOST_SERVICES.
  static void useHostServices();

  pridc_converter* handle() const { return m_handle.load(std::memory_order_relaxed); }

  // Atomic because concurrent instance() calls store the same pointer.
  std::atomic<pridc_converter*> m_handle;
  bool m_ownsHandle;
};

static_assert(sizeof(unsigned int) == sizeof(std::uint32_t), "device IDs are 32-bit");

inline void ProductResourceIDConvert::useHostServices() {
#if defined(PRIDC_HOST_SERVICES)
  // Once per host module, before the library first uses its services.
  static const bool handedOver = (pridc_over_c::handOverHostServices(), true);
  static_cast<void>(handedOver);
#endif
}

inline ProductResourceIDConvert* ProductResourceIDConvert::instance() {
  useHostServices();
  pridc_converter* handle = nullptr;
  const int status = pridc_converter_instance(&handle);
  // The class gives none when its lock cannot be taken.
  if (status == PRIDC_E_INTERNAL) return nullptr;
  pridc_over_c::throwOnFailure(status);
  ProductResourceIDConvert& one = theOne();
  one.m_handle.store(handle, std::memory_order_relaxed);
  return &one;
}

inline void ProductResourceIDConvert::destroy() {
  // destroy() traces, also before the first instance().
  useHostServices();
  const int status = pridc_converter_destroy();
  // The library deletes the converter even when a service failed; a call
  // from inside a service that it refused did nothing.
  if (status != PRIDC_E_REENTRY) theOne().m_handle.store(nullptr, std::memory_order_relaxed);
  pridc_over_c::throwOnFailure(status);
}

inline long ProductResourceIDConvert::initialize(void* arg) {
  long result = 0;
  pridc_over_c::throwOnFailure(pridc_converter_initialize(handle(), arg, &result));
  return result;
}

inline long ProductResourceIDConvert::finalize() {
  long result = 0;
  pridc_over_c::throwOnFailure(pridc_converter_finalize(handle(), &result));
  return result;
}

inline ProductResourceIDConvert::ProductResourceIDConvert(const ProductResourceIDConvert& other)
    : m_handle(nullptr), m_ownsHandle(true) {
  pridc_converter* copy = nullptr;
  pridc_over_c::throwOnFailure(pridc_converter_copy(other.handle(), &copy));
  m_handle.store(copy, std::memory_order_relaxed);
}

inline ProductResourceIDConvert& ProductResourceIDConvert::operator=(
    const ProductResourceIDConvert& other) {
  if (this != &other) {
    pridc_over_c::throwOnFailure(pridc_converter_assign(handle(), other.handle()));
  }
  return *this;
}

inline std::string ProductResourceIDConvert::GetNEDNSeparator() const {
  return pridc_over_c::readParameter(&pridc_converter_dn_separator, handle());
}

inline std::string ProductResourceIDConvert::GetLocalNM() const {
  return pridc_over_c::readParameter(&pridc_converter_local_nm, handle());
}

inline long ProductResourceIDConvert::resourceId2Fdn(const std::string& resourceId,
                                                     std::string& fdn) {
  return pridc_over_c::dnToDn<long>(resourceId, fdn, [&](const auto&... arguments) {
    return pridc_converter_resource_id_to_fdn(handle(), arguments...);
  });
}

inline long ProductResourceIDConvert::fdn2ResourceId(const std::string& fdn,
                                                     std::string& resourceId) {
  return pridc_over_c::dnToDn<long>(fdn, resourceId, [&](const auto&... arguments) {
    return pridc_converter_fdn_to_resource_id(handle(), arguments...);
  });
}

inline int ProductResourceIDConvert::AdpResDN2FDN(const std::string& strResDN,
                                                  std::string& strFdn) {
  return pridc_over_c::dnToDn<int>(strResDN, strFdn, [&](const auto&... arguments) {
    return pridc_converter_resdn_to_fdn(handle(), arguments...);
  });
}

inline int ProductResourceIDConvert::AdpFDN2ResDN(const std::string& strFdn,
                                                  std::string& strResDN) {
  return pridc_over_c::dnToDn<int>(strFdn, strResDN, [&](const auto&... arguments) {
    return pridc_converter_fdn_to_resdn(handle(), arguments...);
  });
}

inline int ProductResourceIDConvert::AdpDevID2FDN(unsigned int devId, std::string& strFdn) {
  return pridc_over_c::devIdToDn(&pridc_converter_devid_to_fdn, handle(), devId, strFdn);
}

inline int ProductResourceIDConvert::AdpDevID2ResDN(const unsigned int& devId,
                                                    std::string& strResDN) {
  return pridc_over_c::devIdToDn(&pridc_converter_devid_to_resdn, handle(), devId, strResDN);
}

inline int ProductResourceIDConvert::AdpResDN2DevID(const std::string& strResDN,
                                                    unsigned int& devId) {
  std::uint32_t id = 0;
  int result = 0;
  pridc_over_c::throwOnFailure(
      pridc_converter_resdn_to_devid(handle(), strResDN.data(), strResDN.size(), &id, &result));
  devId = id;
  return result;
}

inline int ProductResourceIDConvert::AdpFDN2DevID(const std::string& strFdn, unsigned int& devId) {
  devId = 0;
  std::uint32_t id = 0;
  int result = 0;
  pridc_over_c::throwOnFailure(
      pridc_converter_fdn_to_devid(handle(), strFdn.data(), strFdn.size(), &id, &result));
  devId = id;
  return result;
}

}  // namespace vORNsac

#endif  // PRODUCT_RESOURCE_ID_CONVERT_OVER_C_H_
