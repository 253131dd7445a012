#ifndef PRIDC_SRC_DN_TEXT_H_
#define PRIDC_SRC_DN_TEXT_H_

// DN text: splitting at the DN separator, reading a component's number, and
// joining numbers. Splitting for lists and parsing for device IDs share the
// one tokenizer here, so the two never disagree on what a component is.

#include <cstdint>
#include <optional>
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

// The first non-empty component of `text`, if there is one.
[[nodiscard]] std::optional<std::string_view> firstComponent(std::string_view text,
                                                             std::string_view separator);

// Reads a device ID the way the C library's atoi reads a number: leading
// white space skipped, an optional sign, then decimal digits up to the first
// other character; no digits at all read as 0. Unlike atoi it fails instead
// of overflowing: the value must lie in -2147483648 ... 4294967295, and a
// negative value is taken in two's complement (-1 gives 4294967295).
[[nodiscard]] std::optional<std::uint32_t> parseDeviceIdNumber(std::string_view text);

// Appends `value` in signed decimal to `out`.
void appendDecimal(std::string& out, int value);

}  // namespace dn
}  // namespace vORNsac

#endif  // PRIDC_SRC_DN_TEXT_H_
