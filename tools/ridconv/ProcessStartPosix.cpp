// The start of ridconv on POSIX, where arguments are bytes and reach ridconv
// as they are.

#include "Interruptions.h"
#include "ProcessStart.h"
#include "StandardStreams.h"

namespace ridconv {

CommandLineArguments startProcess(int argc, SystemArgument argv[]) {
  CommandLineArguments arguments;
  arguments.values.assign(argv, argv + argc);
  prepareStandardStreams();
  catchInterruptions();
  return arguments;
}

}  // namespace ridconv
