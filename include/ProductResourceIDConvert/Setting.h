#ifndef VORN_PLATFORM_SETTING_H_
#define VORN_PLATFORM_SETTING_H_

// The settings service of the host server, as the converter library uses it.
//
// This header only declares the contract. The host links an implementation:
// its own, or the default one in libProductResourceIDConvertPlatform.

#include <string>

#include "PlatformExport.h"

namespace vORNSetting {
VORN_PLATFORM_HOST_BEGIN

class VORN_PLATFORM_API Setting {
 public:
  // Returns the process's settings client.
  // REQUIRES: never returns null; safe to call from any thread.
  static Setting* instance();

  // Looks `key` up (a path such as "/vorn/eam/dn_separator") and writes its
  // value into `value`. Returns 0 when the key was found.
  // REQUIRES: when the key is absent, returns non-zero and leaves `value`
  // exactly as it was; callers rely on that to keep their defaults.
  int getParamValue(const std::string& key, std::string& value);
};

VORN_PLATFORM_HOST_END
}  // namespace vORNSetting

#endif  // VORN_PLATFORM_SETTING_H_
