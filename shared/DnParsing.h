#ifndef PRIDC_SHARED_DN_PARSING_H_
#define PRIDC_SHARED_DN_PARSING_H_

// Reading DN text: its components at the DN separator, and the device ID a
// DN names. The converter class reads DNs with these, and so does whatever
// reads the same DNs without going through the class (ridconv's batches),
// so the two never disagree on what a component or a device ID is. Over
// string_view throughout: nothing is copied and nothing allocated.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace shared {
namespace dn {

// Calls `visit(component)` for each non-empty component of `text`, in order,
// until `visit` returns false. Components are the pieces between
// occurrences of the whole `separator`; leading, trailing and repeated
// separators give no empty components. An empty separator gives none at all.
// Linear in the length of `text` for a fixed separator.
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

// What parseDeviceIdNumber and deviceIdOfDn give for text that holds no
// device ID.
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

// The device ID that `dn` names: the number after the first "=" of its first
// non-empty component (split at `separator`), read by parseDeviceIdNumber.
// kNoDeviceIdNumber when there is no component, it has no "=", or the number
// is out of range.
[[nodiscard]] inline std::int64_t deviceIdOfDn(std::string_view dn, std::string_view separator) {
  if (separator.size() == 1) {
    // The usual one-byte separator, in one pass over the bytes up to the
    // number and without a call per search: the cost of a short DN is in
    // its calls, not its bytes.
    const char sep = separator.front();
    std::size_t at = 0;
    while (at < dn.size() && dn[at] == sep) ++at;
    const std::size_t begin = at;
    while (at < dn.size() && dn[at] != '=' && dn[at] != sep) ++at;
    // No component, or a first one without "=".
    if (begin == dn.size() || at == dn.size() || dn[at] == sep) return kNoDeviceIdNumber;
    const std::string_view rest = dn.substr(at + 1);
    // The number ends at the separator by itself unless the separator could
    // be read as a part of it: white space, a sign or a digit.
    const bool partOfANumber = sep == ' ' || (sep >= '\t' && sep <= '\r') || sep == '+' ||
                               sep == '-' || (sep >= '0' && sep <= '9');
    return parseDeviceIdNumber(partOfANumber ? rest.substr(0, rest.find(sep)) : rest);
  }
  const std::string_view component = firstComponent(dn, separator);
  const std::size_t equals = component.find('=');
  if (equals == std::string_view::npos) return kNoDeviceIdNumber;
  return parseDeviceIdNumber(component.substr(equals + 1));
}

}  // namespace dn
}  // namespace shared

#endif  // PRIDC_SHARED_DN_PARSING_H_
