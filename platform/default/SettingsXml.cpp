#include "SettingsXml.h"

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

// The first element, in the order of the text, that has an elder sibling
// of its name. Walks the tree without recursion.
[[nodiscard]] std::optional<ScanFault> findRepeatedElement(const pugi::xml_document& document,
                                                           std::string_view text) {
  std::optional<ScanFault> fault;
  std::vector<std::pair<std::string_view, std::size_t>> children;  // name, offset
  const pugi::xml_node root = document.document_element();
  pugi::xml_node node = root;
  while (node) {
    children.clear();
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
      if (child.type() == pugi::node_element) children.emplace_back(child.name(), offsetOf(child));
    }
    std::sort(children.begin(), children.end());
    for (std::size_t i = 1; i < children.size(); ++i) {
      if (children[i].first != children[i - 1].first) continue;
      if (fault && fault->offset <= children[i].second) continue;
      fault =
          ScanFault{children[i].second,
                    "a second element " + quote(children[i].first) + " in " + quote(node.name()) +
                        " (the first is at " + placeOf(text, children[i - 1].second) +
                        "): a key names one element, so siblings may not share a name"};
    }
    // The next element in document order.
    if (pugi::xml_node child = node.find_child(
            [](const pugi::xml_node& n) { return n.type() == pugi::node_element; })) {
      node = child;
      continue;
    }
    for (;;) {
      if (node == root) return fault;
      pugi::xml_node sibling = node.next_sibling();
      while (sibling && sibling.type() != pugi::node_element) sibling = sibling.next_sibling();
      if (sibling) {
        node = sibling;
        break;
      }
      node = node.parent();
    }
  }
  return fault;
}

// Whether the character data `text`, as written, is only whitespace: the
// layout between the elements of a section. A reference counts as text.
[[nodiscard]] bool isLayout(std::string_view text) {
  return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// The first element, in the order of the text, inside an element that holds
// text of its own. A value is text: an element with a value holds no
// elements (a lookup would join the text around them and drop what they
// hold), and one with elements, a section, holds only the layout between
// them. pugixml's traverse walks the tree without recursion, in document
// order, so the first such element it meets is the first in the text.
[[nodiscard]] std::optional<ScanFault> findElementInValue(const pugi::xml_document& document) {
  class Walker final : public pugi::xml_tree_walker {
   public:
    std::optional<ScanFault> fault;

    bool for_each(pugi::xml_node& node) override {
      if (node.type() != pugi::node_element) return true;
      bool holdsText = false;
      pugi::xml_node firstElement;
      for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_cdata ||
            (child.type() == pugi::node_pcdata && !isLayout(child.value()))) {
          holdsText = true;
        } else if (child.type() == pugi::node_element && !firstElement) {
          firstElement = child;
        }
      }
      if (!holdsText || !firstElement) return true;
      fault = ScanFault{offsetOf(firstElement), "an element " + quote(firstElement.name()) +
                                                    " in the value of " + quote(node.name()) +
                                                    ": a value is text and holds no elements"};
      return false;
    }
  };
  Walker walker;
  pugi::xml_node top = document.root();  // traverse is not const, the tree stays so
  (void)top.traverse(walker);
  return walker.fault;
}

[[nodiscard]] Fault placed(std::string_view text, ScanFault fault) {
  return Fault{positionOf(text, fault.offset), std::move(fault.reason)};
}

}  // namespace

std::optional<Fault> parse(std::string_view source, pugi::xml_document& document) {
  std::string converted;
  std::string_view text;
  if (auto fault = decodeDocument(source, converted, text)) return placed(text, std::move(*fault));
  if (auto fault = findWellFormednessFault(text)) return placed(text, std::move(*fault));
  const pugi::xml_parse_result result =
      document.load_buffer(text.data(), text.size(), kParseOptions, pugi::encoding_utf8);
  if (!result) {
    return Fault{
        positionOf(text, static_cast<std::size_t>(std::max<std::ptrdiff_t>(result.offset, 0))),
        result.description()};
  }
  if (auto fault = findRepeatedElement(document, text)) return placed(text, std::move(*fault));
  if (auto fault = findElementInValue(document)) return placed(text, std::move(*fault));
  return std::nullopt;
}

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

}  // namespace settings_xml
}  // namespace vORNSetting
