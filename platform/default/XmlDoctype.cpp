#include "XmlDoctype.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Utf8.h"
#include "XmlChars.h"

namespace vORNSetting {
namespace settings_xml {
namespace {

// PubidChar, less the double quote (which only a double-quoted literal could
// hold, and there it ends the literal).
[[nodiscard]] bool isPubidChar(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view(" \r\n-'()+,./:=?;!*#@$_%").find(c) != std::string_view::npos;
}

void publicLiteral(Scanner& scanner) {
  // The cursor is on the opening quote, so the identifier begins one byte later and id[i] lies at
  // start + i. The failure then points at the bad character, not past the literal.
  const std::size_t start = scanner.at() + 1;
  const std::string_view id = scanner.literal("a public identifier");
  for (std::size_t i = 0; i < id.size(); ++i) {
    if (!isPubidChar(id[i])) {
      scanner.fail(start + i, "a public identifier may not hold " + quote(id.substr(i, 1)));
    }
  }
}

// ExternalID, or with `publicAlone` also PublicID (a PUBLIC identifier
// without a system one, which only a notation may have). Returns false,
// consuming nothing, when neither SYSTEM nor PUBLIC is at the cursor.
bool externalId(Scanner& scanner, bool publicAlone) {
  if (scanner.skip("SYSTEM")) {
    scanner.requireSpace("after SYSTEM");
    scanner.literal("a system identifier");
    return true;
  }
  if (!scanner.skip("PUBLIC")) return false;
  scanner.requireSpace("after PUBLIC");
  publicLiteral(scanner);
  if (publicAlone) {
    scanner.skipSpace();
    if (scanner.peek() == '"' || scanner.peek() == '\'') scanner.literal("a system identifier");
    return true;
  }
  scanner.requireSpace("between the public and the system identifier");
  scanner.literal("a system identifier");
  return true;
}

void declarationEnd(Scanner& scanner, std::string_view declaration) {
  scanner.skipSpace();
  scanner.expect(">", "'>' to end " + std::string(declaration));
}

// Takes one mark at most and skips no space before it, so in "(a ?)" the '?' is left for
// contentModel to refuse.
void skipOccurrence(Scanner& scanner) {
  const char c = scanner.peek();
  if (c == '?' || c == '*' || c == '+') scanner.advance(1);
}

// Mixed content, "(#PCDATA" already read: "(#PCDATA)", or element names
// after it and ")*".
void mixedContent(Scanner& scanner) {
  bool names = false;
  for (;;) {
    scanner.skipSpace();
    if (scanner.skip(")")) break;
    scanner.expect("|", "'|' or ')' in a mixed content model");
    scanner.skipSpace();
    scanner.name("an element name after '|'");
    names = true;
  }
  // The '*' is tried first, so it is consumed whether or not names were seen: "(#PCDATA)" and
  // "(#PCDATA)*" both pass, "(#PCDATA|b)" fails.
  if (!scanner.skip("*") && names) {
    scanner.failHere("a mixed content model that names elements ends with ')*'");
  }
}

// A content model at the cursor, '('. Groups nest as deep as the text
// goes, so they are kept on a stack rather than by recursion.
void contentModel(Scanner& scanner) {
  scanner.advance(1);
  scanner.skipSpace();
  if (scanner.skip("#PCDATA")) return mixedContent(scanner);
  std::vector<char> separators{'\0'};  // of each open group: ',' or '|' once seen
  // The loop alternates between wanting a particle and wanting a separator or ')'. In "(a,(b|c)*)"
  // the outer group takes ',', the inner '(' pushes an entry that takes '|', its ')' pops that
  // entry, and the last ')' empties the stack and returns. After a '(' a particle is still wanted,
  // so "()" is refused.
  bool particleNext = true;
  for (;;) {
    scanner.skipSpace();
    if (particleNext) {
      if (scanner.skip("(")) {
        separators.push_back('\0');
        continue;
      }
      scanner.name("an element name or '(' in the content model");
      skipOccurrence(scanner);
      particleNext = false;
      continue;
    }
    const char c = scanner.peek();
    if (c == ')') {
      scanner.advance(1);
      skipOccurrence(scanner);
      // `particleNext` stays false because the closed group was itself a particle of the group
      // around it. The test for an empty stack must follow at once, since back() needs an open
      // group.
      separators.pop_back();
      if (separators.empty()) return;
    } else if (c == ',' || c == '|') {
      // The first separator fixes the group's kind and later ones must equal it: in "(a,b|c)" the
      // '|' meets ',' and fails, while "(a,(b|c))" passes because each group has its own entry.
      if (separators.back() == '\0') separators.back() = c;
      if (separators.back() != c) scanner.failHere("',' and '|' in one group of the content model");
      scanner.advance(1);
      particleNext = true;
    } else {
      scanner.failHere("expected ',', '|' or ')' in the content model");
    }
  }
}

void elementDeclaration(Scanner& scanner) {
  scanner.advance(std::string_view("<!ELEMENT").size());
  scanner.requireSpace("after '<!ELEMENT'");
  scanner.name("the element's name");
  scanner.requireSpace("after the element's name");
  if (scanner.peek() == '(') {
    contentModel(scanner);
  } else if (!scanner.skip("EMPTY") && !scanner.skip("ANY")) {
    scanner.failHere("expected EMPTY, ANY or a content model in parentheses");
  }
  declarationEnd(scanner, "'<!ELEMENT'");
}

// Nmtokens or notation names, '(' at the cursor, separated by '|'.
void enumeration(Scanner& scanner, bool notations) {
  scanner.advance(1);
  for (;;) {
    scanner.skipSpace();
    if (notations) {
      scanner.name("a notation name");
    } else {
      // A name token may begin with any name character, a digit or '-' included, so
      // isNameStartChar is not asked about the first one: "1.5" is a token. Only an empty one is
      // refused.
      std::size_t length = 0;
      const std::string_view rest = scanner.rest();
      while (length < rest.size()) {
        const DecodedChar next = decodeUtf8(rest, length);
        if (!next.valid || !isNameChar(next.character)) break;
        length += next.length;
      }
      if (length == 0) scanner.failHere("expected a name token in the enumeration");
      scanner.advance(length);
    }
    scanner.skipSpace();
    if (scanner.skip(")")) return;
    scanner.expect("|", "'|' or ')' in the enumeration");
  }
}

void attributeType(Scanner& scanner) {
  if (scanner.peek() == '(') return enumeration(scanner, false);
  const std::size_t start = scanner.at();
  const std::string_view type = scanner.name("the attribute's type");
  if (type == "NOTATION") {
    scanner.requireSpace("after NOTATION");
    if (scanner.peek() != '(') scanner.failHere("expected '(' and the notations' names");
    return enumeration(scanner, true);
  }
  static constexpr std::string_view kTypes[] = {"CDATA",  "ID",       "IDREF",   "IDREFS",
                                                "ENTITY", "ENTITIES", "NMTOKEN", "NMTOKENS"};
  for (const std::string_view known : kTypes) {
    if (type == known) return;
  }
  scanner.fail(start, "the attribute type " + quote(type) +
                          " (XML has CDATA, ID, IDREF, IDREFS, "
                          "ENTITY, ENTITIES, NMTOKEN, NMTOKENS, NOTATION and enumerations)");
}

void attributeListDeclaration(Scanner& scanner) {
  scanner.advance(std::string_view("<!ATTLIST").size());
  scanner.requireSpace("after '<!ATTLIST'");
  scanner.name("the element's name");
  for (;;) {
    // The amount of space is judged only after '>' has been ruled out: "<!ATTLIST a>" is complete
    // without any, but a further attribute needs some to part it from what precedes.
    const std::size_t space = scanner.skipSpace();
    if (scanner.skip(">")) return;
    if (space == 0) scanner.failHere("expected white space or '>' in '<!ATTLIST'");
    const std::string_view attribute = scanner.name("an attribute's name or '>'");
    scanner.requireSpace("after the attribute's name");
    attributeType(scanner);
    scanner.requireSpace("after the attribute's type");
    if (scanner.skip("#REQUIRED") || scanner.skip("#IMPLIED")) continue;
    // A value follows #FIXED just as it stands alone for a plain default, so both go on to
    // attributeValue. #REQUIRED and #IMPLIED take no value and have already moved to the next
    // attribute.
    if (scanner.skip("#FIXED")) scanner.requireSpace("after #FIXED");
    scanner.attributeValue(attribute);
  }
}

// An entity's value: any reference may stand in it, but a parameter-entity
// reference may not stand inside a declaration of the internal subset.
// Returns its replacement text: character references stand for their
// characters, and entity references stay as they are written (a general
// entity is expanded only where it is used, which the settings never do).
std::string entityValue(Scanner& scanner) {
  const char quoteMark = scanner.peek();
  const std::size_t start = scanner.at();
  scanner.advance(1);
  std::string replacement;
  for (;;) {
    if (scanner.atEnd()) scanner.fail(start, "the entity's value has no closing quote");
    const char c = scanner.peek();
    if (c == quoteMark) break;
    if (c == '%') {
      scanner.failHere(
          "a parameter-entity reference inside a declaration (in the internal subset they "
          "stand only between declarations)");
    }
    if (c == '&') {
      const std::size_t at = scanner.at();
      const Reference reference = scanner.reference(true);
      if (scanner.text()[at + 1] == '#') {
        shared::appendUtf8(replacement, reference.character);
      } else {
        replacement += scanner.text().substr(at, reference.length);
      }
    } else {
      replacement += c;
      scanner.advance(1);
    }
  }
  scanner.advance(1);
  return replacement;
}

void notationDeclaration(Scanner& scanner) {
  scanner.advance(std::string_view("<!NOTATION").size());
  scanner.requireSpace("after '<!NOTATION'");
  scanner.name("the notation's name");
  scanner.requireSpace("after the notation's name");
  if (!externalId(scanner, true)) scanner.failHere("expected SYSTEM or PUBLIC");
  declarationEnd(scanner, "'<!NOTATION'");
}

// The internal subset, and the replacement text of each parameter entity
// that it declares and refers to. A reference between declarations stands
// for that text, which must be markup declarations itself, so it is checked
// where it is used, as the subset is (once: its declarations bind nothing
// that a later use could see differently, as below).
class InternalSubset {
 public:
  explicit InternalSubset(Scanner& document) : document_(document) {}

  // The declarations at the cursor of `scanner`, up to and with the ']' that
  // ends the subset, or to the end of the replacement text it reads.
  void read(Scanner& scanner, std::size_t doctypeStart, bool replacementText) {
    for (;;) {
      scanner.skipSpace();
      if (!replacementText && scanner.skip("]")) return;
      if (scanner.atEnd()) {
        if (replacementText) return;
        scanner.fail(doctypeStart, "a DOCTYPE without its end ']>'");
      }
      if (scanner.lookingAt("<!--")) {
        scanner.comment();
      } else if (scanner.lookingAt("<?")) {
        scanner.processingInstruction();
      } else if (scanner.lookingAt("<!ELEMENT")) {
        elementDeclaration(scanner);
      } else if (scanner.lookingAt("<!ATTLIST")) {
        attributeListDeclaration(scanner);
      } else if (scanner.lookingAt("<!ENTITY")) {
        entityDeclaration(scanner);
      } else if (scanner.lookingAt("<!NOTATION")) {
        notationDeclaration(scanner);
      } else if (scanner.lookingAt("<![")) {
        scanner.failHere(
            "a conditional section in the internal subset (only an external DTD has them)");
      } else if (scanner.peek() == '%') {
        parameterEntityReference(scanner, doctypeStart);
      } else if (replacementText) {
        scanner.failHere(
            "expected a markup declaration, a comment or a processing instruction (a parameter "
            "entity used between declarations stands for declarations)");
      } else {
        scanner.failHere(
            "expected a markup declaration, a comment, a processing instruction or ']' in the "
            "DOCTYPE");
      }
    }
  }

 private:
  // Past this many parameter entities inside one another the document is
  // refused rather than read deeper.
  static constexpr int kMaxNesting = 40;

  struct ParameterEntity {
    std::string replacement;
    // An external entity is never read.
    enum State { kUnchecked, kBeingChecked, kChecked, kExternal } state = kUnchecked;
  };

  void entityDeclaration(Scanner& scanner) {
    scanner.advance(std::string_view("<!ENTITY").size());
    scanner.requireSpace("after '<!ENTITY'");
    const bool parameter = scanner.skip("%");
    if (parameter) scanner.requireSpace("after '%' in '<!ENTITY'");
    const std::string_view name = scanner.name("the entity's name");
    scanner.requireSpace("after the entity's name");
    if (scanner.peek() == '"' || scanner.peek() == '\'') {
      std::string replacement = entityValue(scanner);
      // The first declaration of a name binds it. After a reference to a
      // parameter entity that is not read, none binds: that entity might
      // have declared the name first.
      if (parameter && !skipDeclarations_) {
        parameterEntities_.try_emplace(std::string(name), ParameterEntity{std::move(replacement)});
      }
    } else if (!externalId(scanner, false)) {
      scanner.failHere("expected the entity's value in quotes, SYSTEM or PUBLIC");
    } else if (!parameter && scanner.skipSpace() > 0 && scanner.skip("NDATA")) {
      scanner.requireSpace("after NDATA");
      scanner.name("a notation name after NDATA");
    } else if (parameter && !skipDeclarations_) {
      // Bound all the same, so that no later declaration is taken for it.
      parameterEntities_.try_emplace(std::string(name),
                                     ParameterEntity{{}, ParameterEntity::kExternal});
    }
    if (!parameter) document_.declareEntity(name);
    declarationEnd(scanner, "'<!ENTITY'");
  }

  void parameterEntityReference(Scanner& scanner, std::size_t doctypeStart) {
    const std::size_t start = scanner.at();
    scanner.advance(1);
    const std::string_view name = scanner.name("a parameter entity's name after '%'");
    scanner.expect(";", "';' to end the parameter-entity reference");
    const auto found = parameterEntities_.find(std::string(name));
    if (found == parameterEntities_.end() || found->second.state == ParameterEntity::kExternal) {
      // Not read (declared nowhere that is read, or external): what it
      // declares is unknown, so no declaration after it binds.
      skipDeclarations_ = true;
      return;
    }
    ParameterEntity& entity = found->second;
    if (entity.state == ParameterEntity::kChecked) return;
    const std::string written = quote(scanner.text().substr(start, scanner.at() - start));
    if (entity.state == ParameterEntity::kBeingChecked) {
      scanner.fail(start, "the parameter entity " + written + " refers to itself");
    }
    if (nesting_ == kMaxNesting) {
      scanner.fail(start,
                   "parameter entities nested more than " + std::to_string(kMaxNesting) + " deep");
    }
    entity.state = ParameterEntity::kBeingChecked;
    ++nesting_;
    try {
      Scanner replacement(entity.replacement);
      read(replacement, doctypeStart, true);
    } catch (ScanFault& fault) {
      scanner.fail(start, "in the replacement text of " + written + ": " + fault.reason);
    }
    --nesting_;
    entity.state = ParameterEntity::kChecked;
  }

  Scanner& document_;
  // Nodes, so that a name declared inside a replacement text stays where it is.
  std::unordered_map<std::string, ParameterEntity> parameterEntities_;
  bool skipDeclarations_ = false;
  int nesting_ = 0;
};

}  // namespace

void readDoctype(Scanner& scanner) {
  const std::size_t start = scanner.at();
  scanner.advance(std::string_view("<!DOCTYPE").size());
  scanner.requireSpace("after '<!DOCTYPE'");
  scanner.name("the root element's name after '<!DOCTYPE'");
  if (scanner.skipSpace() > 0 && externalId(scanner, false)) scanner.skipSpace();
  if (scanner.skip("[")) {
    InternalSubset(scanner).read(scanner, start, false);
    scanner.skipSpace();
  }
  scanner.expect(">", "'>' to end the DOCTYPE");
}

}  // namespace settings_xml
}  // namespace vORNSetting
