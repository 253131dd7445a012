#ifndef VORN_PLATFORM_DEFAULT_XML_WELL_FORMED_H_
#define VORN_PLATFORM_DEFAULT_XML_WELL_FORMED_H_

// Whether the UTF-8 text of a settings document is well-formed XML, checked
// on the text itself: pugixml accepts much that is not (a second root
// element, text after it, '--' in a comment, ']]>' in text, a declaration
// without its version, a DOCTYPE of any shape) and drops the rest of the text
// at a NUL byte. Not exported from the library.

#include <optional>
#include <string_view>

#include "XmlScanner.h"

namespace vORNSetting {
namespace settings_xml {

// The first place where `text` breaks a rule of XML 1.0's well-formedness,
// or holds a character that characterProblem refuses, written or as a
// reference, or a reference to an entity other than XML's five predefined
// ones. The DOCTYPE's syntax is checked as far as XML defines it, but what it
// declares is never used.
[[nodiscard]] std::optional<ScanFault> findWellFormednessFault(std::string_view text);

// The encoding that the XML declaration at the start of `text` names, or an
// empty view when there is no declaration, it names none, or it is not well
// formed. The view is into `text`.
[[nodiscard]] std::string_view declaredEncoding(std::string_view text);

}  // namespace settings_xml
}  // namespace vORNSetting

#endif  // VORN_PLATFORM_DEFAULT_XML_WELL_FORMED_H_
