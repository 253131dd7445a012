#ifndef VORN_PLATFORM_DEFAULT_SETTINGS_XML_H_
#define VORN_PLATFORM_DEFAULT_SETTINGS_XML_H_

// The rules of XML that the default settings service enforces on top of
// pugixml, and the expansion of references in text. pugixml accepts much that
// is not well formed (a second root element, text after it, duplicate
// attributes, a bare '&') and expands references in ways that change a value
// (`&#0;` ends it, `&s;` stays as written). So documents are parsed with
// references left as written, checked here, and their text expanded here when
// it is looked up. Not exported from the library.

#include <pugixml.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vORNSetting {
namespace settings_xml {

// Whitespace-only text is a value like any other (a separator may be one
// blank), so whitespace PCDATA is kept. References are expanded by
// appendText, not by pugixml. Fragment mode keeps what lies beside the root
// element, so that findFault sees it; declarations and the DOCTYPE are kept
// for the same reason. The DOCTYPE is never processed: no entity it declares
// is expanded and no external entity is ever loaded.
constexpr unsigned kParseOptions =
    (pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_fragment | pugi::parse_declaration |
     pugi::parse_doctype) &
    ~pugi::parse_escapes;

struct TextPosition {
  std::size_t line;
  std::size_t column;  // in bytes, from 1
};

// The line and column of byte `offset` of `text` (clamped to the text).
TextPosition positionOf(std::string_view text, std::ptrdiff_t offset);

struct Fault {
  TextPosition position;
  std::string reason;
};

// The first place where `document`, parsed from `source` with
// kParseOptions, breaks a rule of XML that pugixml let through, or a
// reference would not give the character it names: anything but exactly one
// root element (with only white space, comments, processing instructions,
// an XML declaration at the start and a DOCTYPE before it), duplicate
// attributes, '<' in an attribute value, an '&' that starts no reference, an
// entity other than XML's five predefined ones, and control characters,
// written or referenced (tab, line feed and carriage return excepted), and
// character references to no character (U+0000, surrogates, U+FFFE, U+FFFF,
// above U+10FFFF).
std::optional<Fault> findFault(const pugi::xml_document& document, std::string_view source);

// Appends the character data `raw`, the value of a text node of a document
// that findFault accepted, to `out` with its references expanded.
void appendText(std::string_view raw, std::string& out);

}  // namespace settings_xml
}  // namespace vORNSetting

#endif  // VORN_PLATFORM_DEFAULT_SETTINGS_XML_H_
