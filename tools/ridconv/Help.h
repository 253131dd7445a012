#ifndef RIDCONV_HELP_H_
#define RIDCONV_HELP_H_

// What --help and --version print, laid out from the tables of commands
// (Commands.h) and options (Options.h).

#include <string>

#include "Commands.h"

namespace ridconv {

// The help of ridconv, or of `command` when it is not null: its usage, its
// options and its example.
[[nodiscard]] std::string helpText(const Command* command);

// "ridconv (ProductResourceIDConvert) 1.2.3" and a newline.
[[nodiscard]] std::string versionText();

}  // namespace ridconv

#endif  // RIDCONV_HELP_H_
