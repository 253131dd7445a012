/*
 * Sorts the characters of a settings document into XML's classes, measures names, reads
 * references, normalizes line ends and turns byte offsets into places for messages. Nothing here
 * keeps state: a caller passes a view that starts at the point of interest and gets back a length
 * in bytes to move on by. The name classes feed nameLength, which readReference uses to find where
 * an entity's name ends. readReference does not judge the number it reads, so NUL or a surrogate
 * comes back as kCharacter and characterProblem has to be asked about it.
 */
#include "XmlChars.h"

#include <algorithm>
#include <cstdio>

namespace vORNSetting {
namespace settings_xml {
namespace {

[[nodiscard]] bool isDigit(char c, bool hex) {
  if (c >= '0' && c <= '9') return true;
  return hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'));
}

// Holds only for characters that isDigit accepted: whatever is not 0-9 or a-f is taken for A-F.
[[nodiscard]] unsigned digitValue(char c) {
  if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
  return static_cast<unsigned>(c - 'A' + 10);
}

// isNameStartChar and isNameChar of an ASCII character.
[[nodiscard]] bool isAsciiNameStartChar(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == ':' || c == '_';
}
[[nodiscard]] bool isAsciiNameChar(unsigned char c) {
  return isAsciiNameStartChar(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// Covers U+007F to U+009F as well as the range below the space, so U+0085 counts as a control and
// not as a line end.
[[nodiscard]] bool isControl(char32_t c) {
  return (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || (c >= 0x7F && c <= 0x9F);
}

}  // namespace

bool isNameStartChar(char32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == ':' || c == '_' ||
         (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
         (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) || c == 0x200C || c == 0x200D ||
         (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) ||
         (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
         (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool isNameChar(char32_t c) {
  return isNameStartChar(c) || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == 0xB7 ||
         (c >= 0x300 && c <= 0x36F) || c == 0x203F || c == 0x2040;
}

std::size_t nameLength(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size()) {
    // The names of most documents are ASCII, which needs no decoding.
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x80) {
      if (!(at == 0 ? isAsciiNameStartChar(byte) : isAsciiNameChar(byte))) break;
      ++at;
      continue;
    }
    const DecodedChar next = decodeUtf8(text, at);
    // A byte that does not decode ends the name like any other foreign character; reporting it is
    // left to the caller.
    if (!next.valid || !(at == 0 ? isNameStartChar(next.character) : isNameChar(next.character))) {
      break;
    }
    at += next.length;
  }
  return at;
}

std::string codePointName(char32_t c) {
  char text[16];
  // Fits: a char32_t has at most eight hex digits.
  (void)std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
  return text;
}

// NUL is tested first because isControl holds for it too and would give the less specific message.
std::optional<std::string> characterProblem(char32_t c) {
  if (c == 0) return "the character U+0000 (NUL)";
  if (isControl(c)) return "the control character " + codePointName(c);
  if (shared::isSurrogate(c)) return "the surrogate " + codePointName(c) + ", no character";
  if (c == 0xFFFE || c == 0xFFFF) return "the noncharacter " + codePointName(c);
  if (c >= kNoCharacter) return std::string("a number above U+10FFFF, no character");
  return std::nullopt;
}

Reference readReference(std::string_view text) {
  if (text.size() > 1 && text[1] == '#') {
    // Only a lower-case 'x' marks hexadecimal: "&#X41;" finds no decimal digit at the 'X' and is
    // malformed with length 2.
    const bool hex = text.size() > 2 && text[2] == 'x';
    std::size_t at = hex ? 3 : 2;
    const std::size_t firstDigit = at;
    char32_t value = 0;
    for (; at < text.size() && isDigit(text[at], hex); ++at) {
      // Clamping at every digit keeps the next product within 32 bits. Without it "&#4294967361;"
      // would wrap round to 65 and read as 'A'.
      value = std::min<char32_t>(value * (hex ? 16 : 10) + digitValue(text[at]), kNoCharacter);
    }
    // The length stops at the first character that does not fit: 4 for "&#12x".
    if (at == firstDigit || at == text.size() || text[at] != ';') {
      return {Reference::kMalformedNumber, at, 0, {}};
    }
    return {Reference::kCharacter, at + 1, value, {}};
  }
  // Index just past the name, counted from the '&': 4 for "&amp;", whose whole length is then 5.
  // The view must hold at least the '&', since substr(1) throws on an empty one.
  const std::size_t end = 1 + nameLength(text.substr(1));
  if (end == 1 || end == text.size() || text[end] != ';') {
    return {Reference::kBareAmpersand, 1, 0, {}};
  }
  const std::string_view name = text.substr(1, end - 1);
  static constexpr struct {
    std::string_view name;
    char character;
  } kPredefined[] = {{"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
  for (const auto& entity : kPredefined) {
    if (name == entity.name)
      return {Reference::kCharacter, end + 1, char32_t(entity.character), {}};
  }
  return {Reference::kEntity, end + 1, 0, name};
}

void appendNormalizingLineEnds(std::string_view text, std::string& out) {
  for (;;) {
    const std::size_t carriageReturn = text.find('\r');
    // With no carriage return left the position is npos, and substr then takes all the rest.
    out.append(text.substr(0, carriageReturn));
    if (carriageReturn == std::string_view::npos) return;
    out += '\n';
    // "a\r\n\rb" becomes "a\n\nb". A carriage return that ends the view counts as alone, so text
    // split between the two characters of a pair would gain a line feed.
    const bool pair = carriageReturn + 1 < text.size() && text[carriageReturn + 1] == '\n';
    text.remove_prefix(carriageReturn + (pair ? 2 : 1));
  }
}

TextPosition positionOf(std::string_view text, std::size_t offset) {
  const std::size_t end = std::min(offset, text.size());
  // The search stops before the offset, so a line feed belongs to the line it ends.
  const std::size_t lineFeed = text.substr(0, end).rfind('\n');
  const std::size_t lineStart = lineFeed == std::string_view::npos ? 0 : lineFeed + 1;
  TextPosition position{
      1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + lineStart, '\n')), 1};
  for (std::size_t at = lineStart; at < end; at += decodeUtf8(text, at).length) ++position.column;
  return position;
}

std::string placeOf(std::string_view text, std::size_t offset) {
  const TextPosition position = positionOf(text, offset);
  return "line " + std::to_string(position.line) + ", column " + std::to_string(position.column);
}

std::string byteName(unsigned char byte) {
  char text[8];
  // Fits: a byte has two hex digits.
  (void)std::snprintf(text, sizeof text, "0x%02X", byte);
  return text;
}

}  // namespace settings_xml
}  // namespace vORNSetting
