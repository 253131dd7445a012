#ifndef RIDCONV_RUNNER_H_
#define RIDCONV_RUNNER_H_

// Running a command: its values through the converter, its results to
// stdout, its failures to stderr.

#include "Options.h"
#include "ProductResourceIDConvert.h"

namespace ridconv {

// Runs `options.command` on the values of the command line or, when there
// are none, on the lines of stdin. Every value gives one line of output, an
// empty one when it failed, and each failure a message on stderr. Returns
// the exit status.
int runCommand(vORNsac::ProductResourceIDConvert& converter, const Options& options);

}  // namespace ridconv

#endif  // RIDCONV_RUNNER_H_
