#ifndef VORN_PLATFORM_DEFAULT_SETTINGS_VALUES_H_
#define VORN_PLATFORM_DEFAULT_SETTINGS_VALUES_H_

// The values of a settings document by key, and the rules a key puts on the
// document's elements. Not exported from the library.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "XmlScanner.h"

namespace vORNSetting {
namespace settings_xml {

// The values of a settings document, each element's text with its
// references expanded, found by the path of elements from the root. Filled
// once by a ValuesBuilder and never changed after, so any number of threads
// may look keys up at once.
class Values {
 public:
  // The text of the element that `key` names, "/vorn/eam/dn_separator" the
  // path of element names from the root, or nothing when it names none. A key
  // without the leading slash, or with an empty step, names none. The view
  // lives as long as this object, unchanged.
  [[nodiscard]] std::optional<std::string_view> find(std::string_view key) const;

 private:
  friend class ValuesBuilder;

  // A piece of text_.
  struct Span {
    std::size_t at = 0;
    std::size_t length = 0;
  };
  struct Element {
    Span name;
    Span value;
    // Its child elements, sorted by name, are those numbered
    // children_[firstChild] on.
    std::size_t firstChild = 0;
    std::size_t childCount = 0;
  };

  [[nodiscard]] std::string_view textOf(Span span) const {
    return std::string_view(text_).substr(span.at, span.length);
  }

  std::string text_;               // every name and value, back to back
  std::vector<Element> elements_;  // in the order of their start tags: the root first
  // Element numbers, each element's children side by side. The first is the
  // root, the document's one child.
  std::vector<std::size_t> children_;
};

// Fills a Values from the elements of a document, told in the order of the
// text, and checks what a key needs of them:
//   - no two sibling elements of one name: a key names one element, and the
//     file would give it twice, or a second section that no key reaches;
//   - no element inside a value: a value is text (a lookup would join the
//     text around the element and drop what it holds), and an element that
//     holds elements, a section, holds only the layout between them.
// The element a call speaks of is the innermost open one.
class ValuesBuilder {
 public:
  // `values` holds nothing yet.
  explicit ValuesBuilder(Values& values);

  // The start tag of an element named `name`, a view into the document's
  // text, at byte `offset` of it.
  void open(std::string_view name, std::size_t offset);
  // Character data as written (no references in it), which counts as layout
  // when it is only white space.
  void text(std::string_view written);
  // The character a reference stands for: text, never layout.
  void character(char32_t c);
  // A CDATA section's content: text, never layout, even when empty.
  void cdata(std::string_view content);
  // The end of the element.
  void close();

  // After the root element's end: the first fault of the rules above, placed
  // in `text`, the document (a second element before an element in a value,
  // wherever each is). Gives back what the building took beyond the values.
  [[nodiscard]] std::optional<ScanFault> finish(std::string_view text);

 private:
  struct OpenElement {
    std::size_t number;
    std::size_t valueAt;     // in openValues_
    std::size_t childrenAt;  // in openChildren_
    bool holdsText;
  };
  struct Child {
    std::string_view name;  // in the document's text, which outlives the building
    std::size_t number;
  };
  // The first of a kind of fault, in the order of `offset`.
  struct Found {
    std::size_t offset;
    std::size_t parent, first, second;  // element numbers
  };

  static void keepFirst(std::optional<Found>& kept, const Found& found);
  [[nodiscard]] std::string_view nameOf(std::size_t number) const;
  void numberChildren(const OpenElement& element);

  Values& values_;
  std::vector<std::size_t> offsets_;  // of each element's name, by number
  std::vector<OpenElement> open_;
  // The values of the open elements, the innermost last: only the innermost
  // grows, and when it closes its value moves to the Values.
  std::string openValues_;
  std::vector<Child> openChildren_;  // of the open elements, the same way
  std::optional<Found> repeat_;
  std::optional<Found> elementInValue_;
};

}  // namespace settings_xml
}  // namespace vORNSetting

#endif  // VORN_PLATFORM_DEFAULT_SETTINGS_VALUES_H_
