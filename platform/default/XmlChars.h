#ifndef VORN_PLATFORM_DEFAULT_XML_CHARS_H_
#define VORN_PLATFORM_DEFAULT_XML_CHARS_H_

// The characters of a settings document, read from its UTF-8 text: decoding,
// the classes XML sorts them into, references, line ends, and places in the
// text. Not exported from the library.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "Utf8.h"

namespace vORNSetting {
namespace settings_xml {

// A settings document's characters are read with the one UTF-8 decoder.
using shared::DecodedChar;
using shared::decodeUtf8;

// Above every code point: what a character reference too large for Unicode
// reads as, however many digits it has.
constexpr char32_t kNoCharacter = 0x110000;

[[nodiscard]] inline bool isXmlSpace(char32_t c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// XML's NameStartChar and NameChar.
[[nodiscard]] bool isNameStartChar(char32_t c);
[[nodiscard]] bool isNameChar(char32_t c);

// The length in bytes of the XML name at the start of `text`, 0 when none
// starts there.
[[nodiscard]] std::size_t nameLength(std::string_view text);

// "U+001B".
[[nodiscard]] std::string codePointName(char32_t c);

// Why a settings document may not hold the character `c`, written or as a
// reference, or nothing when it may. XML's characters less the control
// characters (tab, line feed and carriage return excepted), which would only
// corrupt a value or the line it is printed on.
[[nodiscard]] std::optional<std::string> characterProblem(char32_t c);

// What a '&' starts.
struct Reference {
  enum Kind { kCharacter, kEntity, kBareAmpersand, kMalformedNumber };
  Kind kind;
  std::size_t length;     // from the '&', through the ';' when there is one
  char32_t character;     // for kCharacter and the predefined entities
  std::string_view name;  // for kEntity
};

// Reads the reference at the start of `text`, a '&'. An entity named by one of
// XML's five predefined ones is kCharacter; any other name is kEntity. A
// number is clamped at kNoCharacter, never wrapped into range.
[[nodiscard]] Reference readReference(std::string_view text);

// Appends the character data `text` to `out` with its line ends as XML
// reads them: a carriage return, alone or before a line feed, is one line
// feed. (A character reference to a carriage return stays one.)
void appendNormalizingLineEnds(std::string_view text, std::string& out);

struct TextPosition {
  std::size_t line;    // from 1; only a line feed ends a line
  std::size_t column;  // in characters, from 1
};

// The line and column of byte `offset` of `text` (clamped to the text).
[[nodiscard]] TextPosition positionOf(std::string_view text, std::size_t offset);

// "line 3, column 7", for a place named inside a message.
[[nodiscard]] std::string placeOf(std::string_view text, std::size_t offset);

// "0xE9", for a byte that is no character.
[[nodiscard]] std::string byteName(unsigned char byte);

}  // namespace settings_xml
}  // namespace vORNSetting

#endif  // VORN_PLATFORM_DEFAULT_XML_CHARS_H_
