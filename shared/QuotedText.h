#ifndef PRIDC_SHARED_QUOTED_TEXT_H_
#define PRIDC_SHARED_QUOTED_TEXT_H_

// How a message shows text that came from its user: a value, a file name, an
// option. One rule for the default services' messages and for ridconv's, which
// pass on theirs, so that every message reads the same and none can be forged.
// Header-only so that a program compiling one of the services' files alone
// gets it too.

#include <string>
#include <string_view>

namespace shared {

// Appends `text` in single quotes, escaped so that whatever bytes it holds it
// stays on the message's line and can neither pass for output of its own nor
// reach a terminal as a control sequence: printable ASCII is kept, except that
// a backslash and a single quote get a backslash in front; newline, carriage
// return and tab become \n, \r and \t; every other byte (the other control
// bytes, ESC and NUL among them, DEL, and every byte from 0x80 up, so also
// those of UTF-8) becomes \xNN in lower-case hex.
inline void appendQuoted(std::string& message, std::string_view text) {
  static constexpr char kHexDigits[] = "0123456789abcdef";
  message += '\'';
  for (const char c : text) {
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

// `text` as appendQuoted() shows it.
[[nodiscard]] inline std::string quoted(std::string_view text) {
  std::string result;
  appendQuoted(result, text);
  return result;
}

}  // namespace shared

#endif  // PRIDC_SHARED_QUOTED_TEXT_H_
