#include "SettingsXml.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstddef>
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
      shared::appendUtf8(out, reference.character);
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

// Fills a Values from the parsed tree in one walk, without recursion, that
// reads the children of each element once: its text and CDATA make its
// value, and its child elements are numbered in the order of their names.
class ValuesReader {
 public:
  explicit ValuesReader(Values& values) : values_(values) {}

  // Reads the tree whose root element is `root`, parsed from `text`. Returns
  // its first fault: a repeated element, else an element in a value.
  [[nodiscard]] std::optional<ScanFault> read(const pugi::xml_node& root, std::string_view text) {
    nodes_.push_back(root);
    values_.elements_.push_back({appendName(root.name()), {}, 0, 0});
    // In the order of their numbers: an element's children are numbered
    // when it is read, after all that were numbered before them.
    for (std::size_t number = 0; number < nodes_.size(); ++number) {
      const pugi::xml_node element = nodes_[number];
      readElement(element, number);
    }
    // The first repeat is told before the first element in a value, wherever
    // each is.
    if (repeat_) {
      return ScanFault{repeat_->offset,
                       "a second element " + quote(repeat_->second.name()) + " in " +
                           quote(repeat_->parent.name()) + " (the first is at " +
                           placeOf(text, offsetOf(repeat_->first)) +
                           "): a key names one element, so siblings may not share a name"};
    }
    if (elementInValue_) {
      return ScanFault{offsetOf(elementInValue_->second),
                       "an element " + quote(elementInValue_->second.name()) + " in the value of " +
                           quote(elementInValue_->parent.name()) +
                           ": a value is text and holds no elements"};
    }
    return std::nullopt;
  }

  // Gives back what the walk took beyond the values, once the tree is gone.
  void finish() {
    nodes_ = {};
    children_ = {};
    values_.text_.shrink_to_fit();
    values_.elements_.shrink_to_fit();
  }

 private:
  // The first fault of a kind in the text, kept as the nodes to name until
  // the walk is over, when only the first is told.
  struct Found {
    std::size_t offset;  // what comes first in the text comes first
    pugi::xml_node parent, first, second;
  };
  struct Child {
    std::string_view name;
    pugi::xml_node node;
  };

  static void keepFirst(std::optional<Found>& kept, const Found& found) {
    if (!kept || found.offset < kept->offset) kept = found;
  }

  Values::Span appendName(std::string_view name) {
    const Values::Span span{values_.text_.size(), name.size()};
    values_.text_.append(name);
    return span;
  }

  // The element's value is its own text: its text and CDATA children,
  // joined, with the references of the text expanded. Comments and
  // processing instructions were left out of the tree.
  //
  // A value is text: an element with a value holds no elements (a lookup
  // would join the text around them and drop what they hold), and one with
  // elements, a section, holds only the layout between them. Of the elements
  // that hold both, the first in the text is told, with its first child
  // element.
  void readElement(const pugi::xml_node& element, std::size_t number) {
    std::string& text = values_.text_;
    const std::size_t valueAt = text.size();
    bool holdsText = false;
    children_.clear();
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
      if (child.type() == pugi::node_pcdata) {
        appendText(child.value(), text);
        holdsText = holdsText || !isLayout(child.value());
      } else if (child.type() == pugi::node_cdata) {
        text.append(child.value());
        holdsText = true;
      } else if (child.type() == pugi::node_element) {
        children_.push_back({child.name(), child});
      }
    }
    values_.elements_[number].value = {valueAt, text.size() - valueAt};
    if (holdsText && !children_.empty()) {
      keepFirst(elementInValue_, {offsetOf(element), element, {}, children_.front().node});
    }
    numberChildren(element, number);
  }

  // Numbers the child elements of `element` in the order of their names,
  // which puts siblings of one name side by side in the order of the text:
  // each after the first is a repeat.
  void numberChildren(const pugi::xml_node& element, std::size_t number) {
    // Most elements hold one child or none, and std::stable_sort takes a
    // buffer of its own on every call.
    if (children_.size() > 1) {
      std::stable_sort(children_.begin(), children_.end(),
                       [](const Child& a, const Child& b) { return a.name < b.name; });
    }
    std::vector<Values::Element>& elements = values_.elements_;
    elements[number].firstChild = elements.size();
    elements[number].childCount = children_.size();
    for (std::size_t i = 0; i < children_.size(); ++i) {
      const Child& child = children_[i];
      if (i > 0 && child.name == children_[i - 1].name) {
        keepFirst(repeat_, {offsetOf(child.node), element, children_[i - 1].node, child.node});
      }
      nodes_.push_back(child.node);
      elements.push_back({appendName(child.name), {}, 0, 0});
    }
  }

  Values& values_;
  std::vector<pugi::xml_node> nodes_;  // by number
  std::vector<Child> children_;        // of the element being read
  std::optional<Found> repeat_;
  std::optional<Found> elementInValue_;
};

std::optional<Fault> parse(std::string_view source, Values& values) {
  std::string converted;
  std::string_view text;
  if (auto fault = decodeDocument(source, converted, text)) return placed(text, std::move(*fault));
  if (auto fault = findWellFormednessFault(text)) return placed(text, std::move(*fault));
  pugi::xml_document document;
  const pugi::xml_parse_result result =
      document.load_buffer(text.data(), text.size(), kParseOptions, pugi::encoding_utf8);
  if (!result) {
    return Fault{
        positionOf(text, static_cast<std::size_t>(std::max<std::ptrdiff_t>(result.offset, 0))),
        result.description()};
  }
  ValuesReader reader(values);
  std::optional<ScanFault> fault = reader.read(document.document_element(), text);
  document.reset();  // the values hold all of it that lookups use
  reader.finish();
  if (fault) return placed(text, std::move(*fault));
  return std::nullopt;
}

std::optional<std::string_view> Values::find(std::string_view key) const {
  if (key.empty() || key.front() != '/' || elements_.empty()) return std::nullopt;
  key.remove_prefix(1);
  // The document's one child, the root.
  const Element* first = elements_.data();
  std::size_t count = 1;
  for (;;) {
    const std::size_t slash = key.find('/');
    const std::string_view name = key.substr(0, slash);
    if (name.empty()) return std::nullopt;
    const Element* const end = first + count;
    const Element* const found =
        std::lower_bound(first, end, name, [this](const Element& element, std::string_view wanted) {
          return textOf(element.name) < wanted;
        });
    if (found == end || textOf(found->name) != name) return std::nullopt;
    if (slash == std::string_view::npos) return textOf(found->value);
    first = elements_.data() + found->firstChild;
    count = found->childCount;
    key.remove_prefix(slash + 1);
  }
}

}  // namespace settings_xml
}  // namespace vORNSetting
