#include "XmlDocument.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "XmlChars.h"
#include "XmlDeclaration.h"
#include "XmlDoctype.h"

namespace vORNSetting {
namespace settings_xml {
namespace {

// The elements, from the root's start tag to its end tag, kept on a stack
// rather than by recursion: nesting goes as deep as the text. Each element,
// its text, its references and its CDATA sections go to the builder as they
// are read.
class ElementReader {
 public:
  ElementReader(Scanner& scanner, ValuesBuilder& builder) : scanner_(scanner), builder_(builder) {}

  // Reads the root element, its start tag at the cursor, and returns its name.
  [[nodiscard]] std::string_view root() {
    const Tag root = startTag();
    while (!open_.empty()) content();
    return root.name;
  }

 private:
  struct Tag {
    std::string_view name;
    std::size_t offset;  // of the name
  };

  // Reads what follows in the innermost open element, up to and including
  // the next markup.
  void content() {
    const std::string_view text = scanner_.text();
    const std::size_t start = scanner_.at();
    // Not find_first_of, which looks for each of its characters at every byte.
    std::size_t markup = start;
    while (markup < text.size() && text[markup] != '<' && text[markup] != '&') ++markup;
    const std::string_view written = text.substr(start, markup - start);
    const std::size_t cdataEnd = written.find("]]>");
    if (cdataEnd != std::string_view::npos) {
      scanner_.fail(start + cdataEnd, "']]>' in text (it is written ']]&gt;')");
    }
    if (!written.empty()) builder_.text(written);
    scanner_.advance(written.size());
    if (scanner_.atEnd()) {
      scanner_.failHere("the text ends inside element " + quote(open_.back().name) +
                        ", opened at " + placeOf(text, open_.back().offset));
    }
    if (scanner_.peek() == '&') return builder_.character(scanner_.reference(false).character);
    switch (markup + 1 < text.size() ? text[markup + 1] : '\0') {
      case '/':
        return endTag();
      case '?':
        return scanner_.processingInstruction();
      case '!':
        if (scanner_.lookingAt("<!--")) return scanner_.comment();
        if (scanner_.lookingAt("<![CDATA[")) return cdataSection();
        scanner_.failHere("'<!' that starts no comment or CDATA section");
      default:
        if (nameLength(scanner_.rest().substr(1)) == 0) {
          scanner_.failHere("'<' that starts no tag (a '<' in text is written '&lt;')");
        }
        startTag();
    }
  }

  // Reads a start tag or an empty-element tag, and opens its element, which
  // the latter also closes.
  Tag startTag() {
    const std::size_t start = scanner_.at();
    scanner_.advance(1);
    const Tag tag{scanner_.name("an element's name after '<'"), start + 1};
    attributes_.clear();
    bool empty = false;
    for (;;) {
      const std::size_t space = scanner_.skipSpace();
      if (scanner_.skip(">")) break;
      if (scanner_.skip("/>")) {
        empty = true;
        break;
      }
      if (scanner_.atEnd())
        scanner_.fail(start, "the start tag of " + quote(tag.name) + " has no '>'");
      if (space == 0) {
        scanner_.failHere("expected white space, '>' or '/>' in the start tag of " +
                          quote(tag.name));
      }
      const std::size_t attributeAt = scanner_.at();
      const std::string_view attribute =
          scanner_.name("an attribute's name, '>' or '/>' in the start tag of ", tag.name);
      attributes_.emplace_back(attribute, attributeAt);
      scanner_.equalsSign("attribute ", attribute);
      scanner_.attributeValue(attribute);
    }
    checkAttributesUnique(tag.name);
    builder_.open(tag.name, tag.offset);
    if (empty) {
      builder_.close();
    } else {
      open_.push_back(tag);
    }
    return tag;
  }

  // Sorted, so that a tag with very many attributes costs n log n.
  void checkAttributesUnique(std::string_view element) {
    if (attributes_.size() < 2) return;
    std::sort(attributes_.begin(), attributes_.end());
    std::size_t repeat = std::string_view::npos;  // the earliest second use of a name
    for (std::size_t i = 1; i < attributes_.size(); ++i) {
      if (attributes_[i].first == attributes_[i - 1].first) {
        repeat = std::min(repeat, attributes_[i].second);
      }
    }
    if (repeat == std::string_view::npos) return;
    const std::string_view name =
        scanner_.text().substr(repeat, nameLength(scanner_.text().substr(repeat)));
    scanner_.fail(repeat,
                  "element " + quote(element) + " has the attribute " + quote(name) + " twice");
  }

  void endTag() {
    scanner_.advance(2);
    const std::size_t nameAt = scanner_.at();
    const std::string_view name = scanner_.name("an element's name after '</'");
    scanner_.skipSpace();
    scanner_.expect(">", "'>' to end the end tag of ", name);
    const Tag& open = open_.back();
    if (name != open.name) {
      scanner_.fail(nameAt, "the end tag of " + quote(name) + " does not match the start tag of " +
                                quote(open.name) + " at " + placeOf(scanner_.text(), open.offset));
    }
    open_.pop_back();
    builder_.close();
  }

  void cdataSection() {
    const std::size_t start = scanner_.at();
    const std::size_t contentAt = start + std::string_view("<![CDATA[").size();
    const std::size_t end = scanner_.text().find("]]>", contentAt);
    if (end == std::string_view::npos)
      scanner_.fail(start, "a CDATA section without its end ']]>'");
    builder_.cdata(scanner_.text().substr(contentAt, end - contentAt));
    scanner_.advance(end + 3 - start);
  }

  Scanner& scanner_;
  ValuesBuilder& builder_;
  std::vector<Tag> open_;
  std::vector<std::pair<std::string_view, std::size_t>> attributes_;  // name, offset
};

// document ::= prolog element Misc*.
void readXml(Scanner& scanner, ValuesBuilder& builder) {
  if (startsWithDeclaration(scanner.text())) readDeclaration(scanner);
  bool doctype = false;
  std::string_view root;
  for (;;) {
    scanner.skipSpace();
    if (scanner.atEnd()) break;
    if (scanner.lookingAt("<!--")) {
      scanner.comment();
    } else if (scanner.lookingAt("<?")) {
      scanner.processingInstruction();
    } else if (scanner.lookingAt("<!DOCTYPE")) {
      if (!root.empty()) scanner.failHere("a DOCTYPE after the root element");
      if (doctype) scanner.failHere("a second DOCTYPE");
      readDoctype(scanner);
      doctype = true;
    } else if (scanner.lookingAt("<![CDATA[")) {
      scanner.failHere("a CDATA section outside the root element");
    } else if (scanner.lookingAt("</")) {
      scanner.failHere("an end tag outside the root element");
    } else if (scanner.peek() == '<' && nameLength(scanner.rest().substr(1)) > 0) {
      if (!root.empty()) {
        const std::string_view second =
            scanner.rest().substr(1, nameLength(scanner.rest().substr(1)));
        scanner.fail(scanner.at() + 1,
                     "a second root element " + quote(second) + " after " + quote(root));
      }
      root = ElementReader(scanner, builder).root();
    } else if (scanner.peek() == '<') {
      scanner.failHere("'<' that starts no element, comment or processing instruction");
    } else {
      scanner.failHere(std::string("text ") + (root.empty() ? "before" : "after") +
                       " the root element");
    }
  }
  if (root.empty()) scanner.failHere("no root element");
}

// The first character of `text` that is not UTF-8 or that characterProblem
// refuses. A sweep of its own rather than checks along the grammar's way,
// which reads ahead (to the end of a comment, say) and would have to tell
// the earlier of two faults at every step.
[[nodiscard]] std::optional<ScanFault> findCharacterFault(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte >= 0x20 && byte < 0x7F) {
      ++at;
      continue;
    }
    const DecodedChar next = decodeUtf8(text, at);
    if (!next.valid) {
      return ScanFault{at, "the byte " + byteName(byte) +
                               ", which is not UTF-8 here (a file in another encoding names it "
                               "in its XML declaration)"};
    }
    if (auto problem = characterProblem(next.character)) return ScanFault{at, std::move(*problem)};
    at += next.length;
  }
  return std::nullopt;
}

}  // namespace

std::optional<ScanFault> readDocument(std::string_view text, Values& values) {
  ValuesBuilder builder(values);
  std::optional<ScanFault> grammarFault;
  try {
    Scanner scanner(text);
    readXml(scanner, builder);
  } catch (ScanFault& fault) {
    grammarFault = std::move(fault);
  }
  // A bad character is the more telling fault where both are at one place.
  std::optional<ScanFault> characterFault = findCharacterFault(text);
  if (grammarFault && (!characterFault || grammarFault->offset < characterFault->offset)) {
    return grammarFault;
  }
  if (characterFault) return characterFault;
  return builder.finish(text);
}

}  // namespace settings_xml
}  // namespace vORNSetting
