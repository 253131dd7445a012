#include "SettingsXml.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "QuotedText.h"
#include "Utf8.h"

namespace vORNSetting {
namespace settings_xml {
namespace {

constexpr char32_t kNoCharacter = 0x110000;  // above every code point

// What a '&' starts.
struct Reference {
  enum Kind { kCharacter, kBareAmpersand, kMalformedNumber, kUnknownEntity };
  Kind kind;
  std::size_t length;     // from the '&', through the ';' when there is one
  char32_t character;     // for kCharacter
  std::string_view name;  // for kUnknownEntity
};

bool isDigit(char c, bool hex) {
  if (c >= '0' && c <= '9') return true;
  return hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'));
}

unsigned digitValue(char c) {
  if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
  return static_cast<unsigned>(c - 'A' + 10);
}

// Entity names as far as telling a reference from a stray '&' goes.
bool isNameByte(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == ':' || c == '-' || c == '.' || byte >= 0x80;
}

// Reads the reference that starts at text[0], a '&'.
Reference readReference(std::string_view text) {
  if (text.size() > 1 && text[1] == '#') {
    const bool hex = text.size() > 2 && text[2] == 'x';
    std::size_t at = hex ? 3 : 2;
    const std::size_t firstDigit = at;
    char32_t value = 0;
    for (; at < text.size() && isDigit(text[at], hex); ++at) {
      value = std::min<char32_t>(value * (hex ? 16 : 10) + digitValue(text[at]), kNoCharacter);
    }
    if (at == firstDigit || at == text.size() || text[at] != ';') {
      return {Reference::kMalformedNumber, at, 0, {}};
    }
    return {Reference::kCharacter, at + 1, value, {}};
  }
  std::size_t at = 1;
  while (at < text.size() && isNameByte(text[at])) ++at;
  if (at == 1 || at == text.size() || text[at] != ';') return {Reference::kBareAmpersand, 1, 0, {}};
  const std::string_view name = text.substr(1, at - 1);
  static constexpr struct {
    std::string_view name;
    char character;
  } kPredefined[] = {{"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
  for (const auto& entity : kPredefined) {
    if (name == entity.name) return {Reference::kCharacter, at + 1, char32_t(entity.character), {}};
  }
  return {Reference::kUnknownEntity, at + 1, 0, name};
}

bool isControl(char32_t c) {
  return (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || (c >= 0x7F && c <= 0x9F);
}

std::string codePointName(char32_t c) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
  return text;
}

// Why a value may not hold the character `c`, or nothing when it may.
std::optional<std::string> characterProblem(char32_t c) {
  if (c == 0) return "U+0000, which would end the value";
  if (isControl(c)) return "the control character " + codePointName(c);
  if (c >= 0xD800 && c <= 0xDFFF) return "the surrogate " + codePointName(c) + ", no character";
  if (c == 0xFFFE || c == 0xFFFF) return "the noncharacter " + codePointName(c);
  if (c >= kNoCharacter) return "a number above U+10FFFF, no character";
  return std::nullopt;
}

// Quotes a piece of the document for a message, escaped as every message
// escapes what came from its user, and cut short when long.
std::string quoted(std::string_view text) {
  constexpr std::size_t kShown = 32;
  std::string shown = vORNcommon::quoted_text::quoted(text.substr(0, kShown));
  if (text.size() > kShown) shown.insert(shown.size() - 1, "...");
  return shown;
}

bool isXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Whether the internal subset of `doctype` declares the general entity `name`.
bool declaresEntity(std::string_view doctype, std::string_view name) {
  constexpr std::string_view kDeclaration = "<!ENTITY";
  for (std::size_t at = doctype.find(kDeclaration); at != std::string_view::npos;
       at = doctype.find(kDeclaration, at + 1)) {
    std::size_t start = at + kDeclaration.size();
    while (start < doctype.size() && isXmlSpace(doctype[start])) ++start;
    const std::size_t end = start + name.size();
    if (doctype.substr(start, name.size()) == name && end < doctype.size() &&
        isXmlSpace(doctype[end])) {
      return true;
    }
  }
  return false;
}

// A fault at byte `index` of a node's text.
struct TextFault {
  std::size_t index;
  std::string reason;
};

enum class TextKind { kText, kCdata, kAttribute };

// Checks the characters and references of one text as pugixml left it.
std::optional<TextFault> findTextFault(std::string_view text, TextKind kind,
                                       std::string_view doctype) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80 && isControl(byte)) {
      return TextFault{i, "the control character " + codePointName(byte)};
    }
    // U+0080 to U+009F, as UTF-8.
    if (byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F &&
        static_cast<unsigned char>(text[i + 1]) >= 0x80) {
      return TextFault{
          i, "the control character " + codePointName(static_cast<unsigned char>(text[i + 1]))};
    }
    if (kind == TextKind::kAttribute && c == '<') {
      return TextFault{i, "'<' in an attribute value"};
    }
    if (kind == TextKind::kCdata || c != '&') continue;
    const Reference reference = readReference(text.substr(i));
    const auto written = [&] { return quoted(text.substr(i, reference.length)); };
    switch (reference.kind) {
      case Reference::kCharacter:
        if (auto problem = characterProblem(reference.character)) {
          return TextFault{i, "the character reference " + written() + " names " + *problem};
        }
        break;
      case Reference::kBareAmpersand:
        return TextFault{i, "'&' that starts no reference (an ampersand is written '&amp;')"};
      case Reference::kMalformedNumber:
        return TextFault{i, "malformed character reference " + written()};
      case Reference::kUnknownEntity:
        if (declaresEntity(doctype, reference.name)) {
          return TextFault{i, "the entity " + written() +
                                  " is declared in the DOCTYPE, and such entities are not "
                                  "expanded: write its text instead"};
        }
        return TextFault{i, "undefined entity " + written() +
                                " (XML defines only &amp; &lt; &gt; &quot; &apos;)"};
    }
    i += reference.length - 1;
  }
  return std::nullopt;
}

// Positions within the document, from what pugixml records of a node.
class Positions {
 public:
  explicit Positions(std::string_view source) : source_(source) {}

  // The position of byte `index` of `node`'s value, or of the node itself.
  TextPosition of(const pugi::xml_node& node, std::size_t index = 0) const {
    std::size_t at = static_cast<std::size_t>(std::max<std::ptrdiff_t>(node.offset_debug(), 0));
    // The value is the source with references as written, except that each
    // line end became "\n": one byte of the value is one of the source, or
    // the two of a "\r\n".
    for (std::size_t i = 0; i < index && at < source_.size(); ++i) {
      at += source_.compare(at, 2, "\r\n") == 0 ? 2 : 1;
    }
    return positionOf(source_, static_cast<std::ptrdiff_t>(at));
  }

  TextPosition end() const { return positionOf(source_, std::ptrdiff_t(source_.size())); }

 private:
  std::string_view source_;
};

// What may stand beside the root element.
std::optional<Fault> findTopLevelFault(const pugi::xml_document& document,
                                       const Positions& positions) {
  pugi::xml_node root;
  for (pugi::xml_node node = document.first_child(); node; node = node.next_sibling()) {
    switch (node.type()) {
      case pugi::node_element:
        if (root) {
          return Fault{positions.of(node), "a second root element " + quoted(node.name()) +
                                               " after " + quoted(root.name())};
        }
        root = node;
        break;
      case pugi::node_pcdata: {
        const std::string_view text = node.value();
        const auto solid = std::find_if_not(text.begin(), text.end(), isXmlSpace);
        if (solid != text.end()) {
          return Fault{positions.of(node, std::size_t(solid - text.begin())),
                       std::string("text ") + (root ? "after" : "before") + " the root element"};
        }
        break;
      }
      case pugi::node_cdata:
        return Fault{positions.of(node), "a CDATA section outside the root element"};
      case pugi::node_declaration:
        if (node != document.first_child()) {
          return Fault{positions.of(node), "an XML declaration that is not at the start"};
        }
        break;
      case pugi::node_doctype:
        if (root) return Fault{positions.of(node), "a DOCTYPE after the root element"};
        break;
      default:
        break;
    }
  }
  if (!root) return Fault{positions.end(), "No document element found"};
  return std::nullopt;
}

// Every element, its attributes and its text, walked without recursion.
std::optional<Fault> findContentFault(const pugi::xml_node& root, std::string_view doctype,
                                      const Positions& positions) {
  std::vector<std::string_view> names;
  pugi::xml_node node = root;
  for (;;) {
    const pugi::xml_node_type type = node.type();
    if (type == pugi::node_element) {
      names.clear();
      for (pugi::xml_attribute attribute = node.first_attribute(); attribute;
           attribute = attribute.next_attribute()) {
        names.emplace_back(attribute.name());
        if (auto fault = findTextFault(attribute.value(), TextKind::kAttribute, doctype)) {
          return Fault{positions.of(node),
                       "attribute " + quoted(attribute.name()) + ": " + fault->reason};
        }
      }
      std::sort(names.begin(), names.end());
      const auto twice = std::adjacent_find(names.begin(), names.end());
      if (twice != names.end()) {
        return Fault{positions.of(node), "element " + quoted(node.name()) + " has the attribute " +
                                             quoted(*twice) + " twice"};
      }
    } else if (type == pugi::node_pcdata || type == pugi::node_cdata) {
      const TextKind kind = type == pugi::node_pcdata ? TextKind::kText : TextKind::kCdata;
      if (auto fault = findTextFault(node.value(), kind, doctype)) {
        return Fault{positions.of(node, fault->index), std::move(fault->reason)};
      }
    }
    if (node.first_child()) {
      node = node.first_child();
      continue;
    }
    while (node != root && !node.next_sibling()) node = node.parent();
    if (node == root) return std::nullopt;
    node = node.next_sibling();
  }
}

}  // namespace

TextPosition positionOf(std::string_view text, std::ptrdiff_t offset) {
  const std::size_t end =
      std::min(static_cast<std::size_t>(std::max<std::ptrdiff_t>(offset, 0)), text.size());
  TextPosition position{1, 1};
  std::size_t lineStart = 0;
  for (std::size_t i = 0; i < end; ++i) {
    if (text[i] == '\n') {
      ++position.line;
      lineStart = i + 1;
    }
  }
  position.column = end - lineStart + 1;
  return position;
}

std::optional<Fault> findFault(const pugi::xml_document& document, std::string_view source) {
  const Positions positions(source);
  if (auto fault = findTopLevelFault(document, positions)) return fault;
  std::string_view doctype;
  pugi::xml_node root;
  for (pugi::xml_node node = document.first_child(); node; node = node.next_sibling()) {
    if (node.type() == pugi::node_doctype) doctype = node.value();
    if (node.type() == pugi::node_element) root = node;
  }
  return findContentFault(root, doctype, positions);
}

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

}  // namespace settings_xml
}  // namespace vORNSetting
