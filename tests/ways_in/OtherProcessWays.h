#ifndef PRIDC_TESTS_WAYS_IN_OTHER_PROCESS_WAYS_H_
#define PRIDC_TESTS_WAYS_IN_OTHER_PROCESS_WAYS_H_

// The ways into the library that run as programs of their own, on the
// default services: ridconv, and the Python package. Each reads the setup's
// separator from a settings file and writes its trace records to a file.

#include <string>
#include <vector>

#include "Table.h"
#include "Ways.h"

namespace ways_in {

// ridconv with the values as the lines of its standard input, a batch. A
// value that fails gives an empty line and a message that names its line.
[[nodiscard]] Outcome viaRidconvInput(const Setup& setup, int threshold, Command command,
                                      const std::vector<std::string>& values);

// ridconv with the values as its arguments: each result's line (empty for
// a value that fails), and in `messages` the count of values it reported.
[[nodiscard]] Outcome viaRidconvArguments(const Setup& setup, int threshold, Command command,
                                          const std::vector<std::string>& values, int& messages);
// Whether `value` can be an argument of a program: no NUL, and where
// arguments are UTF-16, valid UTF-8.
[[nodiscard]] bool passesAsArgument(const std::string& value);

// The Python package: its single functions and its batch forms. Built in
// with PRIDC_WAYS_PYTHON (not for Windows, nor under the sanitizers).
struct PythonRun {
  Command command;
  int threshold;
  bool batch;
};
enum class PythonTrace {
  kFile,     // trace_to_file, and the accelerator where one was built
  kLogging,  // trace_to_logging, and the package without its accelerator
};
// A logging level stands for each library level but 3.
[[nodiscard]] bool pythonTakes(int threshold);
[[nodiscard]] std::vector<Outcome> viaPython(const Setup& setup, PythonTrace trace,
                                             const std::vector<PythonRun>& runs);

}  // namespace ways_in

#endif  // PRIDC_TESTS_WAYS_IN_OTHER_PROCESS_WAYS_H_
