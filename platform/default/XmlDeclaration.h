#ifndef VORN_PLATFORM_DEFAULT_XML_DECLARATION_H_
#define VORN_PLATFORM_DEFAULT_XML_DECLARATION_H_

// The XML declaration at the start of a settings document: read as part of
// the document, and read ahead for the encoding it names before the text can
// be decoded. Not exported from the library.

#include <string_view>

#include "XmlScanner.h"

namespace vORNSetting {
namespace settings_xml {

// Whether `text` begins with an XML declaration: "<?xml" that is not the
// start of a longer name.
[[nodiscard]] bool startsWithDeclaration(std::string_view text);

// Consumes the XML declaration at the cursor ("<?xml") and returns the
// encoding it names, empty when it names none. Its version, encoding name
// and standalone value must be well formed and in that order.
std::string_view readDeclaration(Scanner& scanner);

// The encoding that the XML declaration at the start of `text` names, or an
// empty view when there is no declaration, it names none, or it is not well
// formed. The view is into `text`.
[[nodiscard]] std::string_view declaredEncoding(std::string_view text);

}  // namespace settings_xml
}  // namespace vORNSetting

#endif  // VORN_PLATFORM_DEFAULT_XML_DECLARATION_H_
