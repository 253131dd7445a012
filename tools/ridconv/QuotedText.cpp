/*
 * Builds the quoted form one byte at a time, directly on the end of the caller's message, which
 * keeps what it already holds.
 */
#include "QuotedText.h"

namespace ridconv {

void appendQuoted(std::string& message, std::string_view value) {
  static constexpr char kHexDigits[] = "0123456789abcdef";
  message += '\'';
  for (const char c : value) {
    // Where char is signed, 0xe9 is negative and its shift would index before kHexDigits; as
    // unsigned it gives \xe9.
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '\\':
      case '\'':
        message += '\\';
        message += c;
        break;
      case '\n':
        message += "\\n";
        break;
      case '\r':
        message += "\\r";
        break;
      case '\t':
        message += "\\t";
        break;
      default:
        if (byte >= 0x20 && byte < 0x7f) {
          message += c;
        } else {
          message += "\\x";
          message += kHexDigits[byte >> 4];
          message += kHexDigits[byte & 0xf];
        }
    }
  }
  message += '\'';
}

}  // namespace ridconv
