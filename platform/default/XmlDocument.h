#ifndef VORN_PLATFORM_DEFAULT_XML_DOCUMENT_H_
#define VORN_PLATFORM_DEFAULT_XML_DOCUMENT_H_

// The one pass over the UTF-8 text of a settings document: it checks the
// text as XML, on the text itself and more strictly than lenient parsers do
// (which take a second root element, text after it, '--' in a comment,
// ']]>' in text, a declaration without its version, a DOCTYPE of any shape,
// and drop the rest of the text at a NUL byte), and it hands each element
// and its character data to the builder of the values. Not exported from the
// library.

#include <optional>
#include <string_view>

#include "SettingsValues.h"
#include "XmlScanner.h"

namespace vORNSetting {
namespace settings_xml {

// Reads `text` into `values`, which holds nothing yet. Returns the first
// place where `text` breaks a rule of XML 1.0's well-formedness, or holds a
// character that characterProblem refuses, written or as a reference, or a
// reference to an entity other than XML's five predefined ones (the
// DOCTYPE's syntax is checked as far as XML defines it, but what it declares
// is never used); else, in a document that is well formed, the fault of the
// rules a key needs that ValuesBuilder::finish tells. On a fault, `values`
// holds nothing to be used.
[[nodiscard]] std::optional<ScanFault> readDocument(std::string_view text, Values& values);

}  // namespace settings_xml
}  // namespace vORNSetting

#endif  // VORN_PLATFORM_DEFAULT_XML_DOCUMENT_H_
