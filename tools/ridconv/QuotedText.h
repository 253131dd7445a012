#ifndef RIDCONV_QUOTED_TEXT_H_
#define RIDCONV_QUOTED_TEXT_H_

// Values as ridconv shows them in its messages.

#include <string>
#include <string_view>

namespace ridconv {

// Appends `value` in single quotes, escaped so that whatever bytes it holds
// it stays on the message's line and cannot pass for output of its own:
// printable ASCII is kept, except that a backslash and a single quote get a
// backslash in front; newline, carriage return and tab become \n, \r and \t;
// every other byte (control bytes, DEL, anything from 0x80 up) becomes \xNN.
void appendQuoted(std::string& message, std::string_view value);

}  // namespace ridconv

#endif  // RIDCONV_QUOTED_TEXT_H_
