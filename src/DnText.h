#ifndef PRIDC_SRC_DN_TEXT_H_
#define PRIDC_SRC_DN_TEXT_H_

// DN text: splitting at the DN separator, reading a component's number, and
// joining numbers. Splitting for lists and parsing for device IDs share the
// one tokenizer here, so the two never disagree on what a component is. The
// reading of a DN is inline: the C surface, a library of its own that the
// converter exports nothing of this to, reads DNs with it too.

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
[[nodiscard]] inline std::string_view firstComponent(std::string_view text,
                                                     std::string_view separator) {
  std::string_view first;
  forEachComponent(text, separator, [&first](std::string_view component) {
    first = component;
    return false;
  });
  return first;
}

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
[[nodiscard]] inline std::int64_t parseDeviceIdNumber(std::string_view text) {
  constexpr std::uint64_t kMaxPositive = 0xFFFFFFFFu;  // the largest ID, unsigned
  constexpr std::uint64_t kMaxNegative = 0x80000000u;  // magnitude of INT32_MIN

  std::size_t i = 0;
  // The white space of atoi in the C locale.
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;

  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }

  const std::uint64_t limit = negative ? kMaxNegative : kMaxPositive;
  std::uint64_t magnitude = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    magnitude = magnitude * 10 + static_cast<std::uint64_t>(text[i] - '0');
    // Checked at every digit, so no length of input can wrap back into range.
    if (magnitude > limit) return kNoDeviceIdNumber;
  }
  const auto low = static_cast<std::uint32_t>(magnitude);
  return negative ? static_cast<std::uint32_t>(0u - low) : low;
}

// The device ID of a DN: the number after the first '=' of its first
// non-empty component (split at `separator`), read by parseDeviceIdNumber;
// kNoDeviceIdNumber when there is no component, or no '=' in the first.
// Only the first component is read, so the ones after it cost nothing. The
// class's conversions and the C surface's batches both read a DN here.
[[nodiscard]] inline std::int64_t deviceIdOfDn(std::string_view dn, std::string_view separator) {
  const std::string_view component = firstComponent(dn, separator);
  const std::size_t equals = component.find('=');
  if (equals == std::string_view::npos) return kNoDeviceIdNumber;
  return parseDeviceIdNumber(component.substr(equals + 1));
}

// Appends `value` in signed decimal to `out`.
void appendDecimal(std::string& out, int value);

}  // namespace dn
}  // namespace vORNsac

#endif  // PRIDC_SRC_DN_TEXT_H_
