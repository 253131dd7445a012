#include "SettingsXml.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

#include "Utf8.h"
#include "XmlEncoding.h"
#include "XmlScanner.h"
#include "XmlWellFormed.h"

namespace vORNSetting {
namespace settings_xml {
namespace {

// Whitespace-only text is a value like any other (a separator may be one
// blank), so whitespace PCDATA is kept. References are expanded by
// appendText, not by pugixml. The DOCTYPE is skipped: no entity it declares
// is expanded and no external entity is ever loaded.
constexpr unsigned kParseOptions =
    (pugi::parse_default | pugi::parse_ws_pcdata) & ~pugi::parse_escapes;

[[nodiscard]] std::size_t offsetOf(const pugi::xml_node& node) {
  return static_cast<std::size_t>(std::max<std::ptrdiff_t>(node.offset_debug(), 0));
}

// Whether the character data `text`, as written, is only whitespace: the
// layout between the elements of a section. A reference counts as text.
[[nodiscard]] bool isLayout(std::string_view text) {
  return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// Appends the character data `raw`, as pugixml leaves it, to `out` with its
// references expanded. The check let through no reference but those to a
// character.
void appendText(std::string_view raw, std::string& out) {
  for (;;) {
    const std::size_t ampersand = raw.find('&');
    out.append(raw.substr(0, ampersand));
    if (ampersand == std::string_view::npos) return;
    raw.remove_prefix(ampersand);
    const Reference reference = readReference(raw);
    if (reference.kind == Reference::kCharacter) {
      vORNcommon::utf8::append(out, reference.character);
    } else {
      out.append(raw.substr(0, reference.length));  // refused at load; kept as written
    }
    raw.remove_prefix(reference.length);
  }
}

[[nodiscard]] Fault placed(std::string_view text, ScanFault fault) {
  return Fault{positionOf(text, fault.offset), std::move(fault.reason)};
}

}  // namespace

// Fills a Values from the parsed tree in one walk, in document order and
// without recursion: every element's name and value go into the values'
// text, and the elements are numbered. The index over them is built after
// the walk, once that text no longer moves.
class ValuesReader {
 public:
  explicit ValuesReader(Values& values) : values_(values) {}

  // Reads the tree whose root element is `root`. Returns the first element,
  // in the order of the text, inside an element that holds text of its own.
  // A value is text: an element with a value holds no elements (a lookup
  // would join the text around them and drop what they hold), and one with
  // elements, a section, holds only the layout between them.
  [[nodiscard]] std::optional<ScanFault> read(const pugi::xml_node& root) {
    std::vector<std::pair<pugi::xml_node, std::size_t>> pending;  // element, number
    pending.emplace_back(root, add(Values::kDocument, root));
    while (!pending.empty()) {
      const auto [element, number] = pending.back();
      pending.pop_back();
      readValue(element, number);
      // Numbered in the order of the text, so that the first sibling of a
      // name has the lowest number, and walked in it, the first child next.
      const std::size_t firstChild = elements_.size();
      for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_element) add(number, child);
      }
      std::size_t childNumber = elements_.size();
      for (pugi::xml_node child = element.last_child(); childNumber > firstChild;
           child = child.previous_sibling()) {
        if (child.type() == pugi::node_element) pending.emplace_back(child, --childNumber);
      }
    }
    return std::move(elementInValue_);
  }

  // Indexes the elements that read found by their parent and name. Returns
  // the first element, in the order of `text`, the document's, that has an
  // elder sibling of its name: a key names one element.
  [[nodiscard]] std::optional<ScanFault> index(std::string_view text) {
    values_.text_.shrink_to_fit();
    const std::string_view written = values_.text_;
    const auto nameOf = [&](const Element& element) {
      return written.substr(element.nameAt, element.nameLength);
    };
    std::optional<ScanFault> fault;
    values_.elements_.reserve(elements_.size());
    for (std::size_t number = 0; number < elements_.size(); ++number) {
      const Element& element = elements_[number];
      const auto [found, added] = values_.elements_.try_emplace(
          Values::Step{element.parent, nameOf(element)},
          Values::Entry{number, written.substr(element.valueAt, element.valueLength)});
      if (added || (fault && fault->offset <= element.offset)) continue;
      // Numbered in the order of the text, the sibling indexed is the first.
      const Element& first = elements_[found->second.number];
      fault = ScanFault{element.offset, "a second element " + quote(nameOf(element)) + " in " +
                                            quote(nameOf(elements_[element.parent])) +
                                            " (the first is at " + placeOf(text, first.offset) +
                                            "): a key names one element, so siblings may not "
                                            "share a name"};
    }
    return fault;
  }

 private:
  struct Element {
    std::size_t parent;                                    // Values::kDocument for the root
    std::size_t offset;                                    // of the name, in the document's text
    std::size_t nameAt, nameLength, valueAt, valueLength;  // in the values' text
  };

  std::size_t add(std::size_t parent, const pugi::xml_node& element) {
    const std::string_view name = element.name();
    elements_.push_back({parent, offsetOf(element), values_.text_.size(), name.size(), 0, 0});
    values_.text_.append(name);
    return elements_.size() - 1;
  }

  // The element's own text: its text and CDATA children, joined, with the
  // references of the text expanded. Comments and processing instructions
  // were left out of the tree.
  void readValue(const pugi::xml_node& element, std::size_t number) {
    std::string& text = values_.text_;
    const std::size_t valueAt = text.size();
    bool holdsText = false;
    pugi::xml_node firstElement;
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
      if (child.type() == pugi::node_pcdata) {
        appendText(child.value(), text);
        holdsText = holdsText || !isLayout(child.value());
      } else if (child.type() == pugi::node_cdata) {
        text.append(child.value());
        holdsText = true;
      } else if (child.type() == pugi::node_element && !firstElement) {
        firstElement = child;
      }
    }
    elements_[number].valueAt = valueAt;
    elements_[number].valueLength = text.size() - valueAt;
    // The walk is in document order, so the first such element it meets is
    // the first in the text.
    if (holdsText && firstElement && !elementInValue_) {
      elementInValue_ =
          ScanFault{offsetOf(firstElement), "an element " + quote(firstElement.name()) +
                                                " in the value of " + quote(element.name()) +
                                                ": a value is text and holds no elements"};
    }
  }

  Values& values_;
  std::vector<Element> elements_;  // by number
  std::optional<ScanFault> elementInValue_;
};

std::optional<Fault> parse(std::string_view source, Values& values) {
  std::string converted;
  std::string_view text;
  if (auto fault = decodeDocument(source, converted, text)) return placed(text, std::move(*fault));
  if (auto fault = findWellFormednessFault(text)) return placed(text, std::move(*fault));
  ValuesReader reader(values);
  std::optional<ScanFault> elementInValue;
  {
    // Gone before the index is built: the values hold all of it that lookups use.
    pugi::xml_document document;
    const pugi::xml_parse_result result =
        document.load_buffer(text.data(), text.size(), kParseOptions, pugi::encoding_utf8);
    if (!result) {
      return Fault{
          positionOf(text, static_cast<std::size_t>(std::max<std::ptrdiff_t>(result.offset, 0))),
          result.description()};
    }
    elementInValue = reader.read(document.document_element());
  }
  // A repeated element is told before an element in a value, wherever each is.
  if (auto fault = reader.index(text)) return placed(text, std::move(*fault));
  if (elementInValue) return placed(text, std::move(*elementInValue));
  return std::nullopt;
}

std::size_t Values::StepHash::operator()(const Step& step) const noexcept {
  const std::size_t name = std::hash<std::string_view>{}(step.name);
  return name ^ (std::hash<std::size_t>{}(step.parent) + 0x9e3779b9U + (name << 6) + (name >> 2));
}

std::optional<std::string_view> Values::find(std::string_view key) const {
  if (key.empty() || key.front() != '/') return std::nullopt;
  key.remove_prefix(1);
  std::size_t parent = kDocument;
  for (;;) {
    const std::size_t slash = key.find('/');
    const std::string_view name = key.substr(0, slash);
    if (name.empty()) return std::nullopt;
    const auto found = elements_.find(Step{parent, name});
    if (found == elements_.end()) return std::nullopt;
    if (slash == std::string_view::npos) return found->second.value;
    parent = found->second.number;
    key.remove_prefix(slash + 1);
  }
}

}  // namespace settings_xml
}  // namespace vORNSetting
