#ifndef VORN_PLATFORM_DEFAULT_XML_SCANNER_H_
#define VORN_PLATFORM_DEFAULT_XML_SCANNER_H_

// A cursor over the UTF-8 text of an XML document, with the pieces of XML's
// grammar that the document and its DOCTYPE share. The checks built on it
// stop at the first fault: Scanner::fail throws a ScanFault, which they catch
// and return. Not exported from the library.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "XmlChars.h"

namespace vORNSetting {
namespace settings_xml {

struct ScanFault {
  std::size_t offset;  // in the text
  std::string reason;
};

// A piece of the document for a message, quoted and escaped as every message
// shows what came from its user, and cut short when long.
[[nodiscard]] std::string quote(std::string_view text);

class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {}

  [[nodiscard]] std::string_view text() const { return text_; }
  [[nodiscard]] std::size_t at() const { return at_; }
  [[nodiscard]] bool atEnd() const { return at_ >= text_.size(); }
  // The byte at the cursor, or '\0' at the end, which no rule of the
  // grammar takes (a NUL in the text is refused on its own).
  [[nodiscard]] char peek() const { return atEnd() ? '\0' : text_[at_]; }
  [[nodiscard]] std::string_view rest() const { return text_.substr(at_); }
  [[nodiscard]] bool lookingAt(std::string_view literal) const {
    return rest().substr(0, literal.size()) == literal;
  }
  void advance(std::size_t bytes) { at_ += bytes; }

  // Where a fault's message ends with a piece of the document, `subject`
  // below, that piece is quoted after the message's text; the message is
  // built only when there is a fault, not on every call.

  // Consumes `literal` when the text goes on with it.
  bool skip(std::string_view literal);
  // Consumes `literal`, or fails with "expected <what><subject>".
  void expect(std::string_view literal, std::string_view what,
              std::optional<std::string_view> subject = std::nullopt);
  // Consumes white space; returns how many bytes.
  std::size_t skipSpace();
  // Consumes white space, failing when there is none: "white space <where>".
  void requireSpace(std::string_view where);
  // Consumes '=' and the white space around it, or fails with "expected '='
  // after <after><subject>".
  void equalsSign(std::string_view after, std::optional<std::string_view> subject = std::nullopt);
  // Consumes an XML name, or fails with "expected <what><subject>".
  std::string_view name(std::string_view what,
                        std::optional<std::string_view> subject = std::nullopt);
  // Consumes a quoted literal and returns what lies between the quotes;
  // `what` names it in faults. Its content is not checked.
  std::string_view literal(std::string_view what);

  // Consumes the reference at the cursor, a '&', failing unless it is a
  // character reference to a character a document may hold, or one of XML's
  // predefined entities, or, when `otherEntities`, any entity name. Returns
  // what it read.
  Reference reference(bool otherEntities);

  // Consumes the quoted value of the attribute `attribute`: no '<' in it,
  // and references as reference(false) takes them.
  void attributeValue(std::string_view attribute);

  // The general entities a DOCTYPE declares: reference() tells them from
  // undefined ones in its message. The name is copied: it may come from the
  // replacement text of a parameter entity, which the DOCTYPE's check keeps
  // no longer than it runs.
  void declareEntity(std::string_view name) { declared_.emplace(name); }

  // Consumes a comment, "<!--" at the cursor.
  void comment();
  // Consumes a processing instruction, "<?" at the cursor. Its target may
  // not be "xml" in any case: the XML declaration, at the start alone, is
  // read by the document's check.
  void processingInstruction();

  [[noreturn]] void fail(std::size_t offset, std::string reason) const;
  [[noreturn]] void failHere(std::string reason) const { fail(at_, std::move(reason)); }

 private:
  [[noreturn]] void failExpecting(std::string_view what,
                                  std::optional<std::string_view> subject) const;

  std::string_view text_;
  std::size_t at_ = 0;
  std::unordered_set<std::string> declared_;
};

}  // namespace settings_xml
}  // namespace vORNSetting

#endif  // VORN_PLATFORM_DEFAULT_XML_SCANNER_H_
