#ifndef RIDCONV_COMMAND_LINE_H_
#define RIDCONV_COMMAND_LINE_H_

// Parsing of ridconv's arguments.

#include <optional>

#include "Options.h"

namespace ridconv {

// Parses the arguments into `options`. Returns no value when ridconv is to
// run; otherwise the exit status, after --help or --version has been printed
// (0) or a usage error has been reported on stderr (kExitUsage).
std::optional<int> parseCommandLine(int argc, const char* const* argv, Options& options);

}  // namespace ridconv

#endif  // RIDCONV_COMMAND_LINE_H_
