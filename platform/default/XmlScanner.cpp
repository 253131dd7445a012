#include "XmlScanner.h"

#include "QuotedText.h"

namespace vORNSetting {
namespace settings_xml {

std::string quote(std::string_view text) {
  constexpr std::size_t kShown = 32;
  if (text.size() <= kShown) return shared::quoted(text);
  // text[cut] is the first byte left out, so while it is a continuation byte the cut moves back to
  // the start of its character. With a two-byte character at bytes 31 and 32, cut goes from 32 to
  // 31 and the whole character is dropped.
  std::size_t cut = kShown;
  // Never in the middle of a character.
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  std::string shown = shared::quoted(text.substr(0, cut));
  // Goes before the last byte, the closing quote mark, so that the dots stand inside the quotes.
  shown.insert(shown.size() - 1, "...");
  return shown;
}

bool Scanner::skip(std::string_view literal) {
  if (!lookingAt(literal)) return false;
  at_ += literal.size();
  return true;
}

void Scanner::expect(std::string_view literal, std::string_view what,
                     std::optional<std::string_view> subject) {
  if (!skip(literal)) failExpecting(what, subject);
}

std::size_t Scanner::skipSpace() {
  const std::size_t start = at_;
  while (!atEnd() && isXmlSpace(static_cast<unsigned char>(text_[at_]))) ++at_;
  return at_ - start;
}

void Scanner::requireSpace(std::string_view where) {
  if (skipSpace() == 0) failHere("expected white space " + std::string(where));
}

void Scanner::equalsSign(std::string_view after, std::optional<std::string_view> subject) {
  skipSpace();
  if (!skip("=")) failExpecting("'=' after " + std::string(after), subject);
  skipSpace();
}

std::string_view Scanner::name(std::string_view what, std::optional<std::string_view> subject) {
  const std::size_t length = nameLength(rest());
  if (length == 0) failExpecting(what, subject);
  const std::string_view found = text_.substr(at_, length);
  at_ += length;
  return found;
}

std::string_view Scanner::literal(std::string_view what) {
  const char quoteMark = peek();
  if (quoteMark != '"' && quoteMark != '\'')
    failHere("expected " + std::string(what) + " in quotes");
  const std::size_t start = at_ + 1;
  // Only the mark that opened the value ends it, so the other one may stand inside.
  const std::size_t end = text_.find(quoteMark, start);
  if (end == std::string_view::npos) fail(at_, std::string(what) + " has no closing quote");
  at_ = end + 1;
  return text_.substr(start, end - start);
}

Reference Scanner::reference(bool otherEntities) {
  const Reference reference = readReference(rest());
  // For a fault's message only.
  const auto written = [&] { return quote(rest().substr(0, reference.length)); };
  switch (reference.kind) {
    case Reference::kCharacter:
      if (auto problem = characterProblem(reference.character)) {
        failHere("the character reference " + written() + " names " + *problem);
      }
      break;
    case Reference::kBareAmpersand:
      failHere("'&' that starts no reference (an ampersand is written '&amp;')");
    case Reference::kMalformedNumber:
      failHere("malformed character reference " + written());
    case Reference::kEntity:
      if (otherEntities) break;
      if (declared_.count(std::string(reference.name)) != 0) {
        failHere("the entity " + written() +
                 " is declared in the DOCTYPE, and such entities are not expanded: write its "
                 "text instead");
      }
      failHere("undefined entity " + written() +
               " (XML defines only &amp; &lt; &gt; &quot; &apos;)");
  }
  at_ += reference.length;
  return reference;
}

void Scanner::attributeValue(std::string_view attribute) {
  const char quoteMark = peek();
  if (quoteMark != '"' && quoteMark != '\'') {
    failHere("the value of attribute " + quote(attribute) + " is not in quotes");
  }
  const std::size_t start = at_++;
  for (;;) {
    if (atEnd())
      fail(start, "the value of attribute " + quote(attribute) + " has no closing quote");
    const char c = text_[at_];
    if (c == quoteMark) break;
    if (c == '<') failHere("'<' in the value of attribute " + quote(attribute));
    if (c == '&') {
      // Moves past the whole reference. The other branch goes byte by byte, which works inside
      // multi-byte characters because none of their bytes equals an ASCII mark.
      reference(false);
    } else {
      ++at_;
    }
  }
  ++at_;
}

void Scanner::comment() {
  const std::size_t start = at_;
  at_ += 4;  // "<!--"
  // The first '--' decides: '<!--a--->' fails at offset 5, because the byte after those two dashes
  // is another '-', not '>'.
  const std::size_t dashes = text_.find("--", at_);
  if (dashes == std::string_view::npos) fail(start, "a comment without its end '-->'");
  if (dashes + 2 >= text_.size() || text_[dashes + 2] != '>') {
    fail(dashes, "'--' inside a comment (a comment ends at the first '--', which must be '-->')");
  }
  at_ = dashes + 3;
}

void Scanner::processingInstruction() {
  const std::size_t start = at_;
  at_ += 2;  // "<?"
  const std::string_view target = name("the target of a processing instruction after '<?'");
  // Setting bit 0x20 folds ASCII capitals to small letters, so 'XML' and 'Xml' match as well. The
  // length test lets longer targets such as 'xml-stylesheet' through.
  if (target.size() == 3 && (target[0] | 0x20) == 'x' && (target[1] | 0x20) == 'm' &&
      (target[2] | 0x20) == 'l') {
    fail(start, target == "xml" ? "an XML declaration that is not at the start"
                                : "the processing-instruction target " + quote(target) +
                                      " (names spelling 'xml' are reserved)");
  }
  if (skip("?>")) return;
  requireSpace("or '?>' after the target of a processing instruction");
  const std::size_t end = text_.find("?>", at_);
  if (end == std::string_view::npos) fail(start, "a processing instruction without its end '?>'");
  at_ = end + 2;
}

void Scanner::failExpecting(std::string_view what, std::optional<std::string_view> subject) const {
  failHere("expected " + std::string(what) + (subject ? quote(*subject) : std::string()));
}

void Scanner::fail(std::size_t offset, std::string reason) const {
  throw ScanFault{offset, std::move(reason)};
}

}  // namespace settings_xml
}  // namespace vORNSetting
