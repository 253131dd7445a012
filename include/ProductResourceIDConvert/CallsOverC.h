#ifndef PRODUCT_RESOURCE_ID_CONVERT_CALLS_OVER_C_H_
#define PRODUCT_RESOURCE_ID_CONVERT_CALLS_OVER_C_H_

// What the inline code over the C surface shares: the class over C
// (ProductResourceIDConvertOverC.h), the host's services handed to the
// library (HostServicesOverC.h) and the default services' configuration
// (DefaultSettingsOverC.h, DefaultTraceOverC.h). A status of the C surface
// becomes the exception the linked class would let through, and an
// exception of the host's code inside a callback is kept across the
// library's C frames for the call that caused it. Nothing here is part of
// the class; a host does not include this header itself.

#include <cstddef>
#include <exception>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>

#include "ProductResourceIDConvertC.h"

// The inline members are the host module's own: on ELF they stay out of its
// dynamic symbol table, so that the libraries, which define the linked class
// under the same names, never bind to them.
#if defined(__GNUC__) && !defined(_WIN32)
#define PRIDC_OVER_C_LOCAL __attribute__((visibility("hidden")))
#else
#define PRIDC_OVER_C_LOCAL
#endif

namespace vORNsac {
namespace pridc_over_c {

// The exception a host service threw inside a callback of the library, kept
// for the member function whose C call made that callback, on the thread
// that made it. A pointer, which a thread's end destroys trivially: a
// thread_local object with a destructor of its own corrupts the heap of
// MinGW's run-time as threads end (seen under wine). A call that fails takes
// it; only a failed call can have kept one.
PRIDC_OVER_C_LOCAL inline std::exception_ptr*& pendingServiceException() {
  static thread_local std::exception_ptr* pending = nullptr;
  return pending;
}

PRIDC_OVER_C_LOCAL inline std::exception_ptr takePendingServiceException() {
  const std::unique_ptr<std::exception_ptr> kept(std::exchange(pendingServiceException(), nullptr));
  return kept ? *kept : std::exception_ptr();
}

// In a callback's handler: the exception in flight is kept for the member
// function whose C call led here, and the library sees PRIDC_E_SERVICE. The
// first one of a call is kept: it is the cause, and what the library's
// cleaning up after it throws (the half-made converter's destructor's
// function trace) comes later, as the linked class passes on the first.
// Without the memory to keep it, the member throws std::runtime_error.
PRIDC_OVER_C_LOCAL inline int keepServiceException() noexcept {
  std::exception_ptr*& pending = pendingServiceException();
  if (pending == nullptr) pending = new (std::nothrow) std::exception_ptr(std::current_exception());
  return PRIDC_E_SERVICE;
}

// Runs `body`, the host's code inside one callback, which returns a status;
// what it throws is kept.
template <typename Body>
PRIDC_OVER_C_LOCAL int callService(const Body& body) noexcept {
  try {
    return body();
  } catch (...) {
    return keepServiceException();
  }
}

// A settings lookup callback's answer from `lookup(key, text)`, a lookup as
// Setting::getParamValue is one, with its code and its string as the linked
// class sees them. The string starts as the converter's current value of
// the parameter, as the member a linked service is handed does, so that
// handing it back whatever the service did writes what it wrote, or leaves
// the parameter as it was; also when the service throws after writing.
template <typename Lookup>
PRIDC_OVER_C_LOCAL int answerLookup(const char* key, std::size_t keyLength, pridc_value* value,
                                    const Lookup& lookup) noexcept {
  std::string text;
  const auto handBack = [&](int code) {
    static_cast<void>(pridc_value_set_code(value, code));
    return pridc_value_set(value, text.data(), text.size());
  };
  return callService([&] {
    const char* current = nullptr;
    std::size_t currentLength = 0;
    if (pridc_value_get(value, &current, &currentLength) == PRIDC_OK) {
      text.assign(current, currentLength);
    }
    int code = 0;
    try {
      code = lookup(std::string(key, keyLength), text);
    } catch (...) {
      // The code is never seen: the library fails the lookup.
      static_cast<void>(handBack(0));
      throw;
    }
    if (handBack(code) == PRIDC_E_MEMORY) throw std::bad_alloc();
    return PRIDC_OK;
  });
}

// Throws what `status` says went wrong; returns for PRIDC_OK and for
// PRIDC_E_CONVERSION, which a member reports by its own result.
PRIDC_OVER_C_LOCAL inline void throwOnFailure(int status) {
  if (status == PRIDC_OK || status == PRIDC_E_CONVERSION) return;
  const std::exception_ptr thrown = takePendingServiceException();
  if (status == PRIDC_E_SERVICE && thrown) std::rethrow_exception(thrown);
  if (status == PRIDC_E_MEMORY) throw std::bad_alloc();
  const std::string what = std::string("ProductResourceIDConvert: ") + pridc_strerror(status);
  // A host's service called the class while the library made or destroyed
  // the converter: the host's fault, as a logic_error says.
  if (status == PRIDC_E_REENTRY) throw std::logic_error(what);
  throw std::runtime_error(what);
}

// Calls `configure(message, size, &length)`, a C function of the default
// services that says in a message why it could not do its work (by the
// rules of pridc_load_settings_ex): true when it did, false with the whole
// message in `error` when it answers PRIDC_E_SETTINGS; any other failure is
// thrown. A message cut short is asked for again with the room it needs,
// which does the work again, so its reason may differ: until it fits.
template <typename Configure>
PRIDC_OVER_C_LOCAL bool configure(std::string& error, const Configure& configure) {
  std::string message(255, '\0');
  for (;;) {
    std::size_t length = 0;
    const int status = configure(&message[0], message.size() + 1, &length);
    if (status == PRIDC_OK) return true;
    if (status != PRIDC_E_SETTINGS) {
      throwOnFailure(status);
      return false;
    }
    const bool whole = length <= message.size();
    message.resize(length);
    if (whole) {
      error.swap(message);
      return false;
    }
  }
}

}  // namespace pridc_over_c
}  // namespace vORNsac

#endif  // PRODUCT_RESOURCE_ID_CONVERT_CALLS_OVER_C_H_
