/*
 * Finds the first fault in a document by going over the same text twice, once for grammar and once
 * for characters, and returning the fault with the smaller offset. The grammar pass loops over
 * what stands at the top level and hands each piece to the scanner, the DOCTYPE reader or the
 * element checker, all of which move one shared cursor. A fault anywhere in that pass is thrown as
 * a ScanFault and turned into a return value only in the two public functions. Looking up the
 * declared encoding uses the same declaration reader on a scanner of its own.
 */
#include "XmlWellFormed.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "XmlChars.h"
#include "XmlDoctype.h"

namespace vORNSetting {
namespace settings_xml {
namespace {

// "<?xml" that is not the start of a longer name.
[[nodiscard]] bool startsWithDeclaration(std::string_view text) {
  if (text.substr(0, 5) != "<?xml") return false;
  if (text.size() == 5) return true;
  // A name character here means a longer target: '<?xml-stylesheet' is left to
  // processingInstruction, while '<?xml?>' counts as a declaration and then fails for its missing
  // version.
  const DecodedChar next = decodeUtf8(text, 5);
  return !next.valid || !isNameChar(next.character);
}

// '1.' and digits.
[[nodiscard]] bool isVersion(std::string_view version) {
  // The length test comes first: it keeps begin() + 2 in range and demands a digit, so '1.' is
  // refused and '1.10' taken.
  return version.size() > 2 && version.substr(0, 2) == "1." &&
         std::all_of(version.begin() + 2, version.end(),
                     [](char c) { return c >= '0' && c <= '9'; });
}

// A letter, then letters, digits, '.', '_' and '-'.
[[nodiscard]] bool isEncodingName(std::string_view name) {
  const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  return !name.empty() && letter(name[0]) && std::all_of(name.begin(), name.end(), [&](char c) {
    return letter(c) || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
  });
}

void equalsSign(Scanner& scanner, std::string_view after) {
  scanner.skipSpace();
  scanner.expect("=", "'=' after " + std::string(after));
  scanner.skipSpace();
}

// Reads the XML declaration at the cursor, "<?xml", and returns the encoding
// it names (empty when none).
std::string_view readDeclaration(Scanner& scanner) {
  // Not checked here: both callers test startsWithDeclaration first.
  scanner.advance(5);
  if (scanner.skipSpace() == 0 || !scanner.skip("version")) {
    scanner.failHere("an XML declaration without its version (it begins '<?xml version=\"1.0\"')");
  }
  equalsSign(scanner, "version");
  // equalsSign has skipped the space, so the cursor is where the opening quote belongs and the
  // value starts one byte on. Taken now because literal() moves the cursor.
  std::size_t valueAt = scanner.at() + 1;
  const std::string_view version = scanner.literal("the version");
  if (!isVersion(version)) {
    scanner.fail(valueAt, "the XML version " + quote(version) + " (XML's are 1.0, 1.1 and so on)");
  }
  std::string_view encoding;
  // Space must stand before each further part. The count outlives an absent encoding, so a
  // standalone right after the version uses this same space; after an encoding it is counted anew.
  // An encoding placed after standalone is left unread and fails at the '?>' test.
  std::size_t space = scanner.skipSpace();
  if (space > 0 && scanner.skip("encoding")) {
    equalsSign(scanner, "encoding");
    valueAt = scanner.at() + 1;
    encoding = scanner.literal("the encoding's name");
    if (!isEncodingName(encoding)) {
      scanner.fail(valueAt, "the encoding name " + quote(encoding) + " is not well formed");
    }
    space = scanner.skipSpace();
  }
  if (space > 0 && scanner.skip("standalone")) {
    equalsSign(scanner, "standalone");
    valueAt = scanner.at() + 1;
    const std::string_view standalone = scanner.literal("the standalone value");
    if (standalone != "yes" && standalone != "no") {
      scanner.fail(valueAt, "standalone is 'yes' or 'no', not " + quote(standalone));
    }
    scanner.skipSpace();
  }
  if (!scanner.skip("?>")) {
    scanner.failHere(
        "expected '?>' to end the XML declaration (which holds version, encoding and "
        "standalone, in that order)");
  }
  return encoding;
}

// The elements, from the root's start tag to its end tag, kept on a stack
// rather than by recursion: nesting goes as deep as the text.
class ElementCheck {
 public:
  explicit ElementCheck(Scanner& scanner) : scanner_(scanner) {}

  // Reads the root element, its start tag at the cursor, and returns its name.
  [[nodiscard]] std::string_view root() {
    const Tag root = startTag();
    // Each call of content consumes one piece of markup, and the root's end tag empties the stack.
    // For '<a/>' nothing is pushed and the loop does not run.
    if (!root.empty) open_.push_back(root);
    while (!open_.empty()) content();
    return root.name;
  }

 private:
  struct Tag {
    std::string_view name;
    std::size_t offset;  // of the name
    bool empty;          // "<a/>"
  };

  // Reads what follows in the innermost open element, up to and including
  // the next markup.
  void content() {
    const std::string_view text = scanner_.text();
    const std::size_t start = scanner_.at();
    // With no markup left find_first_of gives npos, the largest value, and min turns it into the
    // text's end.
    const std::size_t markup = std::min(text.find_first_of("<&", start), text.size());
    // Only the run before the next markup is searched, so the ']]>' that ends a CDATA section,
    // which cdataSection consumes, is not taken for text.
    const std::size_t cdataEnd = text.substr(start, markup - start).find("]]>");
    if (cdataEnd != std::string_view::npos) {
      scanner_.fail(start + cdataEnd, "']]>' in text (it is written ']]&gt;')");
    }
    scanner_.advance(markup - start);
    if (scanner_.atEnd()) {
      scanner_.failHere("the text ends inside element " + quote(open_.back().name) +
                        ", opened at " + placeOf(text, open_.back().offset));
    }
    if (scanner_.peek() == '&') return scanner_.reference(false);
    if (scanner_.lookingAt("</")) return endTag();
    if (scanner_.lookingAt("<!--")) return scanner_.comment();
    if (scanner_.lookingAt("<?")) return scanner_.processingInstruction();
    if (scanner_.lookingAt("<![CDATA[")) return cdataSection();
    // Must follow the tests for '<!--' and '<![CDATA[', which begin with the same two characters.
    if (scanner_.lookingAt("<!")) {
      scanner_.failHere("'<!' that starts no comment or CDATA section");
    }
    if (nameLength(scanner_.rest().substr(1)) == 0) {
      scanner_.failHere("'<' that starts no tag (a '<' in text is written '&lt;')");
    }
    const Tag tag = startTag();
    if (!tag.empty) open_.push_back(tag);
  }

  [[nodiscard]] Tag startTag() {
    const std::size_t start = scanner_.at();
    scanner_.advance(1);
    const Tag tag{scanner_.name("an element's name after '<'"), start + 1, false};
    // One list serves every depth, because a tag is read to its end before its children are.
    attributes_.clear();
    for (;;) {
      // Space is optional before '>' and '/>' but required before an attribute: '<a b="1"c="2">'
      // fails at the c.
      const std::size_t space = scanner_.skipSpace();
      if (scanner_.skip(">")) break;
      if (scanner_.skip("/>")) {
        checkAttributesUnique(tag.name);
        return {tag.name, tag.offset, true};
      }
      // Tested before the space, so that a tag cut off by the end of the text is reported at its
      // '<'.
      if (scanner_.atEnd())
        scanner_.fail(start, "the start tag of " + quote(tag.name) + " has no '>'");
      if (space == 0) {
        scanner_.failHere("expected white space, '>' or '/>' in the start tag of " +
                          quote(tag.name));
      }
      const std::size_t attributeAt = scanner_.at();
      const std::string_view attribute =
          scanner_.name("an attribute's name, '>' or '/>' in the start tag of " + quote(tag.name));
      attributes_.emplace_back(attribute, attributeAt);
      equalsSign(scanner_, "attribute " + quote(attribute));
      scanner_.attributeValue(attribute);
    }
    checkAttributesUnique(tag.name);
    return tag;
  }

  // Sorted, so that a tag with very many attributes costs n log n.
  void checkAttributesUnique(std::string_view element) {
    if (attributes_.size() < 2) return;
    // Pairs sort by name, then offset, so equal names become neighbours and the later of two is a
    // repeat. In '<e b="" a="" b="" a=""/>' the order becomes a at 8, a at 18, b at 3, b at 13;
    // the repeats are 18 and 13, and 13 is reported.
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
    scanner_.expect(">", "'>' to end the end tag of " + quote(name));
    // content runs only while an element is open, so back() exists. Names compare byte for byte,
    // case included: '</A>' does not close '<a>'. The reference points into open_ and must not be
    // used after pop_back.
    const Tag& open = open_.back();
    if (name != open.name) {
      scanner_.fail(nameAt, "the end tag of " + quote(name) + " does not match the start tag of " +
                                quote(open.name) + " at " + placeOf(scanner_.text(), open.offset));
    }
    open_.pop_back();
  }

  void cdataSection() {
    const std::size_t start = scanner_.at();
    // The search starts past the nine bytes of '<![CDATA['. What lies before the ']]>' is not
    // examined here, so '<' and '&' are plain text.
    const std::size_t end = scanner_.text().find("]]>", start + 9);
    if (end == std::string_view::npos)
      scanner_.fail(start, "a CDATA section without its end ']]>'");
    scanner_.advance(end + 3 - start);
  }

  Scanner& scanner_;
  std::vector<Tag> open_;
  std::vector<std::pair<std::string_view, std::size_t>> attributes_;  // name, offset
};

// document ::= prolog element Misc*, the XML declaration aside.
void checkDocument(Scanner& scanner) {
  // Tried only at the first byte. After leading space, '<?xml' reaches processingInstruction
  // below, which refuses it.
  if (startsWithDeclaration(scanner.text())) readDeclaration(scanner);
  bool doctype = false;
  // Empty until the root has been read, which works as a flag because name() refuses an empty
  // name.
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
      // The checker moves this same scanner, so the loop goes on just past the root element.
      root = ElementCheck(scanner).root();
    } else if (scanner.peek() == '<') {
      scanner.failHere("'<' that starts no element, comment or processing instruction");
    } else {
      // A '&' lands here too: a reference counts as text, which has no place outside the root.
      scanner.failHere(std::string("text ") + (root.empty() ? "before" : "after") +
                       " the root element");
    }
  }
  if (root.empty()) scanner.failHere("no root element");
}

// The first character of `text` that is not UTF-8 or that characterProblem
// refuses.
[[nodiscard]] std::optional<ScanFault> findCharacterFault(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const auto byte = static_cast<unsigned char>(text[at]);
    // Printable ASCII is one byte per character and skips the decoding. Tabs, line ends and 0x7F
    // take the longer way.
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

std::optional<ScanFault> findWellFormednessFault(std::string_view text) {
  std::optional<ScanFault> grammarFault;
  try {
    Scanner scanner(text);
    checkDocument(scanner);
  } catch (ScanFault& fault) {
    grammarFault = std::move(fault);
  }
  // A bad character is the more telling fault where both are at one place.
  std::optional<ScanFault> characterFault = findCharacterFault(text);
  // The character pass runs even after a grammar fault, since a bad character may stand earlier,
  // in a comment for instance, where the grammar pass does not look. With a grammar fault at 10
  // and a bad character at 4, the one at 4 is returned.
  if (grammarFault && (!characterFault || grammarFault->offset < characterFault->offset)) {
    return grammarFault;
  }
  return characterFault;
}

std::string_view declaredEncoding(std::string_view text) {
  if (!startsWithDeclaration(text)) return {};
  try {
    Scanner scanner(text);
    // Only the declaration is read, so faults later in the document do not matter here.
    return readDeclaration(scanner);
  } catch (const ScanFault&) {
    return {};
  }
}

}  // namespace settings_xml
}  // namespace vORNSetting
