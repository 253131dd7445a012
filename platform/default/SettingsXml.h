#ifndef VORN_PLATFORM_DEFAULT_SETTINGS_XML_H_
#define VORN_PLATFORM_DEFAULT_SETTINGS_XML_H_

// A settings document from its bytes to the tree that lookups walk, refused
// unless every value in it is what the file spells. pugixml builds the tree,
// but it is lenient by design: it takes much that is not well formed and
// expands references in ways that change a value (`&#0;` ends it, `&s;`
// stays as written). So the text is checked first, and parsed with its
// references left as written, to be expanded here when a value is looked up.
// Not exported from the library.

#include <pugixml.hpp>

#include <optional>
#include <string>
#include <string_view>

#include "XmlChars.h"

namespace vORNSetting {
namespace settings_xml {

struct Fault {
  TextPosition position;
  std::string reason;
};

// Parses the settings document `source` into `document`. Returns the first
// fault that keeps it from being the settings, placed in its text:
//   - its encoding (see decodeDocument) and its well-formedness (see
//     findWellFormednessFault);
//   - two sibling elements of the same name: a key names one element, and
//     the file would give it twice, or a second section that no key reaches;
//   - an element inside a value: a value is text, and an element that holds
//     elements (a section) holds only whitespace between them.
// On a fault, `document` holds nothing to be used.
[[nodiscard]] std::optional<Fault> parse(std::string_view source, pugi::xml_document& document);

// Appends the character data `raw`, the value of a text node of a document
// that parse accepted, to `out` with its references expanded.
void appendText(std::string_view raw, std::string& out);

}  // namespace settings_xml
}  // namespace vORNSetting

#endif  // VORN_PLATFORM_DEFAULT_SETTINGS_XML_H_
