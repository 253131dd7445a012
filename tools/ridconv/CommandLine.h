#ifndef RIDCONV_COMMAND_LINE_H_
#define RIDCONV_COMMAND_LINE_H_

// The parsing of ridconv's arguments into what a run is to do.
//
// Every argument is taken exactly as given: a value or a file name reaches
// the converter or the services byte for byte, whatever it holds ("[a,b]",
// "{}", quotes, "=", blanks, the empty string). An argument before "--" that
// starts with "--", or with "-" and anything but a digit, is an option;
// "--name=value" and "--name value" give an option its value, which is then
// taken as it is too (also when it is empty or starts with a dash). The first
// argument that is no option is the command; the ones after it are its values.
// "--" ends the options wherever it stands.

#include <optional>
#include <string>
#include <vector>

#include "Options.h"

namespace ridconv {

// Parses `arguments` (arguments[0] is the program's name) into `options`.
// Returns no value when ridconv is to run; otherwise the exit status, after
// --help or --version has been printed on std::cout (0) or a usage error has
// been reported on stderr (kExitUsage).
[[nodiscard]] std::optional<int> parseCommandLine(const std::vector<std::string>& arguments,
                                                  Options& options);

}  // namespace ridconv

#endif  // RIDCONV_COMMAND_LINE_H_
