#ifndef PRIDC_SRC_C_SURFACE_H_
#define PRIDC_SRC_C_SURFACE_H_

// What every function of the C surface shares: no exception leaves it, the
// rules of text in and text out, and the process's converter.

#include <atomic>
#include <cstddef>
#include <cstring>
#include <new>
#include <string_view>

#include "ProductResourceIDConvert.h"
#include "ProductResourceIDConvertC.h"

namespace pridc_c {

using vORNsac::ProductResourceIDConvert;

// Thrown by the forwarding to a host's service when its callback reports a
// failure; it travels through the converter as a host service's exception
// would, and the surface turns it into PRIDC_E_SERVICE.
struct ServiceFailure {};

// Thrown where a call made from inside a host's callback would make or
// destroy the converter while this thread makes or destroys it already (with
// the class's lock held): PRIDC_E_REENTRY, instead of waiting for itself.
struct Reentry {};

// A host's leave callback runs in a destructor, which cannot throw: its
// failure is noted for the call in progress on this thread instead.
void noteLeaveFailure() noexcept;

// Notes of this thread's call: cleared when the call starts, and the outer
// call's put back when it ends (a lookup callback may call pridc_value_set).
class CallScope {
 public:
  CallScope() noexcept;
  ~CallScope();
  CallScope(const CallScope&) = delete;
  CallScope& operator=(const CallScope&) = delete;

  [[nodiscard]] bool leaveFailed() const noexcept;

 private:
  bool m_outer;
};

// Runs `body`, which returns a status, so that no exception leaves the
// surface.
template <typename Body>
[[nodiscard]] int guarded(Body&& body) noexcept {
  const CallScope scope;
  int status = PRIDC_E_INTERNAL;
  try {
    status = body();
  } catch (const ServiceFailure&) {
    return PRIDC_E_SERVICE;
  } catch (const Reentry&) {
    return PRIDC_E_REENTRY;
  } catch (const std::bad_alloc&) {
    return PRIDC_E_MEMORY;
  } catch (...) {
    return PRIDC_E_INTERNAL;
  }
  return scope.leaveFailed() ? PRIDC_E_SERVICE : status;
}

// Keeps the module (shared library, DLL) that holds `address` loaded for the
// rest of the process: the library calls the callbacks it is handed, and
// reads their contexts, for as long as it runs, so a host that unloads the
// module that handed them over (dlclose, FreeLibrary) must not take them
// away. Null, the heap and the like are left alone.
void keepModuleLoaded(const void* address) noexcept;

// The address of the code of `function`, for keepModuleLoaded.
template <typename Function>
[[nodiscard]] const void* codeAddress(Function* function) noexcept {
  return reinterpret_cast<const void*>(function);
}

// The services are fixed from the first time the surface calls the class's
// lifecycle (instance() or destroy()) on: handed over before that, or never.
void fixServices();

// Hands `install` the chance to hand over a service: PRIDC_E_STATE when the
// services are fixed already or `handedOver` is set; otherwise sets it and
// runs `install`.
[[nodiscard]] int handOver(bool& handedOver, void (*install)(const void*), const void* what);

// The process's converter, made by instance() when the surface has none;
// null when the class gives none. Throws what instance() throws.
[[nodiscard]] ProductResourceIDConvert* converter();
// What instance() gives, every call, as the class's own instance() does.
// Throws Reentry when called while this thread is inside instance() or
// destroy() already (from a host's callback).
[[nodiscard]] ProductResourceIDConvert* freshInstance();
// destroy(), which the next converter() follows with a new instance().
// Throws Reentry as freshInstance() does.
void destroyConverter();
// Whether `object` is the converter that the surface holds.
[[nodiscard]] bool isConverter(const ProductResourceIDConvert* object);

namespace detail {
// The converter once instance() has given it. Cleared by
// destroyConverter(); the class's own destroy() must not be called while the
// surface is in use.
extern std::atomic<ProductResourceIDConvert*> g_converter;
}  // namespace detail

// The converter the surface holds, or null before its first use (and after
// destroyConverter()). A call that needs nothing of the converter but that
// it exists takes it from here, and goes through converter() when it is null.
[[nodiscard]] inline ProductResourceIDConvert* heldConverter() noexcept {
  return detail::g_converter.load(std::memory_order_acquire);
}

// Runs `body(converter)` on the process's converter.
template <typename Body>
[[nodiscard]] int withConverter(Body&& body) noexcept {
  return guarded([&] {
    ProductResourceIDConvert* const instance = converter();
    if (instance == nullptr) return PRIDC_E_INTERNAL;
    return body(*instance);
  });
}

// Text in: (NULL, 0) is the empty text, NULL with a length is no text, and
// PRIDC_NUL_TERMINATED takes the text up to its NUL. False when there is no
// text, which is PRIDC_E_ARGUMENT.
[[nodiscard]] inline bool textIn(const char* text, std::size_t length, std::string_view& out) {
  if (text == nullptr) {
    out = std::string_view();
    return length == 0;
  }
  out = length == PRIDC_NUL_TERMINATED ? std::string_view(text) : std::string_view(text, length);
  return true;
}

// Where text out goes, checked before anything is converted.
struct TextOut {
  char* buffer;
  std::size_t size;
  std::size_t* length;

  [[nodiscard]] bool valid() const { return buffer != nullptr || size == 0; }

  // Leaves the empty text, as after a failure; only the length when there
  // is no buffer to write.
  void clear() const {
    if (length != nullptr) *length = 0;
    if (buffer != nullptr && size > 0) buffer[0] = '\0';
  }

  // Writes `text` by the rules of snprintf.
  [[nodiscard]] int write(std::string_view text) const noexcept {
    if (length != nullptr) *length = text.size();
    if (text.size() >= size) {
      if (size > 0) buffer[0] = '\0';
      return PRIDC_E_BUFFER;
    }
    // The empty text's data() may be null, which memcpy may not be given.
    if (!text.empty()) std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
    return PRIDC_OK;
  }
};

}  // namespace pridc_c

#endif  // PRIDC_SRC_C_SURFACE_H_
