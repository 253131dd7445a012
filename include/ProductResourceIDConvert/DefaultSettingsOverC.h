#ifndef VORN_PLATFORM_DEFAULT_SETTINGS_OVER_C_H_
#define VORN_PLATFORM_DEFAULT_SETTINGS_OVER_C_H_

// What DefaultSettings.h declares, for a host of the class over the C
// surface (PRIDC_CLASS_OVER_C): inline code of the host's own, compiled with
// the host's std::string, over the pridc_ calls that configure the
// library's default settings service, so that a host of the linked class
// keeps its source. DefaultSettings.h includes it; the host links the C
// library alone.
//
// Each function does what the linked one does, with the same messages (the
// library writes them), but for two things: memory that runs out in the
// library is std::bad_alloc, anything else that fails inside
// std::runtime_error; and forwardTo() hands the library one lookup of this
// module's, once (pridc_use_settings), which calls the lookup given last, so
// that a later forwardTo(nullptr) makes every key absent (the converter
// keeps its defaults) instead of going back to the file.

// Included by DefaultSettings.h, after its declarations, and never alone.
#if !defined(VORN_PLATFORM_DEFAULT_SETTINGS_H_)
#error "include DefaultSettings.h, which includes this header"
#endif

#include <atomic>
#include <cstddef>
#include <string>

#include "CallsOverC.h"
#include "ProductResourceIDConvertC.h"

namespace vORNSetting {
namespace default_settings {
VORN_PLATFORM_HOST_BEGIN

namespace over_c {

// The lookup that forwardTo() gave last, and its context. The context is
// stored before the lookup is published, so a reader that sees the lookup
// sees its context.
struct Forwarded {
  std::atomic<HostLookup> lookup{nullptr};
  std::atomic<void*> context{nullptr};
};

PRIDC_OVER_C_LOCAL inline Forwarded& forwarded() {
  static Forwarded given;
  return given;
}

// The one lookup callback of this module that the library is handed.
PRIDC_OVER_C_LOCAL inline int PRIDC_CALL lookUp(void* /*context*/, const char* key,
                                                std::size_t keyLength,
                                                pridc_value* value) noexcept {
  const HostLookup lookup = forwarded().lookup.load(std::memory_order_acquire);
  if (lookup == nullptr) return PRIDC_E_NOT_FOUND;
  void* const context = forwarded().context.load(std::memory_order_relaxed);
  return vORNsac::pridc_over_c::answerLookup(
      key, keyLength, value,
      [&](const std::string& name, std::string& text) { return lookup(context, name, text); });
}

}  // namespace over_c

inline bool loadFile(const std::string& path, std::string& error) {
  return vORNsac::pridc_over_c::configure(
      error, [&](char* message, std::size_t size, std::size_t* length) {
        return pridc_load_settings_path(path.data(), path.size(), message, size, length);
      });
}

inline bool loadText(const std::string& xml, const std::string& origin, std::string& error) {
  return vORNsac::pridc_over_c::configure(
      error, [&](char* message, std::size_t size, std::size_t* length) {
        return pridc_load_settings_text(xml.data(), xml.size(), origin.data(), origin.size(),
                                        message, size, length);
      });
}

inline void unload() { vORNsac::pridc_over_c::throwOnFailure(pridc_unload_settings()); }

inline void forwardTo(HostLookup lookup, void* context) {
  over_c::Forwarded& given = over_c::forwarded();
  given.context.store(context, std::memory_order_relaxed);
  given.lookup.store(lookup, std::memory_order_release);
  if (lookup == nullptr) return;
  // Once per module. Refused (PRIDC_E_STATE) when the converter was made
  // already or settings were handed over before: those stay.
  static const bool handedOver =
      (static_cast<void>(pridc_use_settings(&over_c::lookUp, nullptr)), true);
  static_cast<void>(handedOver);
}

VORN_PLATFORM_HOST_END
}  // namespace default_settings
}  // namespace vORNSetting

#endif  // VORN_PLATFORM_DEFAULT_SETTINGS_OVER_C_H_
