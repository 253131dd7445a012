#ifndef VORN_PLATFORM_DEFAULT_SETTINGS_XML_H_
#define VORN_PLATFORM_DEFAULT_SETTINGS_XML_H_

// A settings document from its bytes to its values by key, refused unless
// every value in it is what the file spells. pugixml builds the tree, but it
// is lenient by design: it takes much that is not well formed and expands
// references in ways that change a value (`&#0;` ends it, `&s;` stays as
// written). So the text is checked first and parsed with its references left
// as written; one walk of the tree then expands them into the values, sorts
// each element's children by name for lookups, and checks what a key needs,
// and the tree is dropped. Not exported from the library.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "XmlChars.h"

namespace vORNSetting {
namespace settings_xml {

struct Fault {
  TextPosition position;
  std::string reason;
};

// The values of a settings document, each element's text with its
// references expanded, found by the path of elements from the root. Filled
// once by parse and never changed after, so any number of threads may look
// keys up at once.
class Values {
 public:
  // The text of the element that `key` names, "/vorn/eam/dn_separator" the
  // path of element names from the root, or nothing when it names none. A key
  // without the leading slash, or with an empty step, names none. The view
  // lives as long as this object, unchanged.
  [[nodiscard]] std::optional<std::string_view> find(std::string_view key) const;

 private:
  friend class ValuesReader;  // fills them, for parse

  // A piece of text_.
  struct Span {
    std::size_t at = 0;
    std::size_t length = 0;
  };
  struct Element {
    Span name;
    Span value;
    // Its child elements, sorted by name, are elements_[firstChild] on.
    std::size_t firstChild = 0;
    std::size_t childCount = 0;
  };

  [[nodiscard]] std::string_view textOf(Span span) const {
    return std::string_view(text_).substr(span.at, span.length);
  }

  std::string text_;               // every name and value, back to back
  std::vector<Element> elements_;  // the root first
};

// Reads the settings document `source` into `values`, which holds none yet.
// Returns the first fault that keeps it from being the settings, placed in
// its text:
//   - its encoding (see decodeDocument) and its well-formedness (see
//     findWellFormednessFault);
//   - two sibling elements of the same name: a key names one element, and
//     the file would give it twice, or a second section that no key reaches;
//   - an element inside a value: a value is text, and an element that holds
//     elements (a section) holds only whitespace between them.
// On a fault, `values` holds nothing to be used.
[[nodiscard]] std::optional<Fault> parse(std::string_view source, Values& values);

}  // namespace settings_xml
}  // namespace vORNSetting

#endif  // VORN_PLATFORM_DEFAULT_SETTINGS_XML_H_
