// ridconv's entry point on POSIX, where arguments are bytes and reach ridconv
// as they are.

#include <string>
#include <vector>

#include "Main.h"

int main(int argc, char** argv) {
  ridconv::CommandLineArguments arguments;
  arguments.values.assign(argv, argv + argc);
  return ridconv::runRidconv(arguments);
}
