#ifndef PRIDC_SRC_DN_TEXT_H_
#define PRIDC_SRC_DN_TEXT_H_

// DN text: splitting at the DN separator, reading a component's number, and
// joining numbers. Splitting for lists and parsing for device IDs share the
// one tokenizer here, so the two never disagree on what a component is.

#include <cstdint>
#include <string>
#include <string_view>

namespace vORNsac {
namespace dn {

// Calls `visit(component)` for each non-empty component of `text`, in order,
// until `visit` returns false. Components are the pieces between
// occurrences of the whole `separator`; leading, trailing and repeated
// separators give no empty components. An empty separator gives none at all.
// Linear in the length of `text` for a fixed separator; allocates nothing.
template <typename Visit>
void forEachComponent(std::string_view text, std::string_view separator, Visit&& visit) {
  if (separator.empty()) return;
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t end = text.find(separator, begin);
    if (end == std::string_view::npos) end = text.size();
    if (end > begin && !visit(text.substr(begin, end - begin))) return;
    begin = end + separator.size();
  }
}

// The first non-empty component of `text`; empty when there is none.
[[nodiscard]] std::string_view firstComponent(std::string_view text, std::string_view separator);

// What parseDeviceIdNumber gives for text that holds no device ID.
inline constexpr std::int64_t kNoDeviceIdNumber = -1;

// Reads a device ID the way the C library's atoi reads a number: leading
// white space skipped, an optional sign, then decimal digits up to the first
// other character; no digits at all read as 0. Unlike atoi it fails instead
// of overflowing: the value must lie in -2147483648 ... 4294967295, and a
// negative value is taken in two's complement (-1 gives 4294967295).
// Returns the ID (0 ... 4294967295), or kNoDeviceIdNumber. One 64-bit value
// comes back in a register, where a std::optional is assembled in memory and
// read back whole, a stalled store forwarding on every call.
[[nodiscard]] std::int64_t parseDeviceIdNumber(std::string_view text);

// Appends `value` in signed decimal to `out`.
void appendDecimal(std::string& out, int value);

}  // namespace dn
}  // namespace vORNsac

#endif  // PRIDC_SRC_DN_TEXT_H_
