#ifndef RIDCONV_OPTIONS_H_
#define RIDCONV_OPTIONS_H_

// What the command line asks ridconv to do.

#include <optional>
#include <string>
#include <vector>

#include "Commands.h"

namespace ridconv {

struct Options {
  const Command* command = nullptr;
  // The values given after the command; none means read them from stdin.
  std::vector<std::string> values;
  std::optional<std::string> settingsFile;
  // 0 traces nothing; 1 ... 5 passes records of that level and above.
  int traceLevel = 0;
  // Where trace records go; none means stderr.
  std::optional<std::string> traceFile;
};

}  // namespace ridconv

#endif  // RIDCONV_OPTIONS_H_
