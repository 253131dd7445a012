#ifndef PRIDC_TESTS_WAYS_IN_OTHER_PROCESS_WAYS_H_
#define PRIDC_TESTS_WAYS_IN_OTHER_PROCESS_WAYS_H_

// The ways into the library that run as programs of their own: ridconv and
// the Python package on the default services, and the Java binding, whose
// glue is its own trace service. Each reads the setup's separator from a
// settings file, and gives its trace records to a file or a logger.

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

// The bindings: each run converts a command's values by the single calls or
// by the batch form, at a threshold.
struct BindingRun {
  Command command;
  int threshold;
  bool batch;
};
// The Python package's logging levels and the Java binding's System.Logger
// levels each stand for a library level but 3: both map the library's levels
// 2 and 3 onto one level, INFO, which lets level 2 through.
[[nodiscard]] bool aLoggerLevelStandsFor(int threshold);

// The Python package: its single functions and its batch forms. Built in
// with PRIDC_WAYS_PYTHON (not for Windows, nor under the sanitizers).
enum class PythonTrace {
  kFile,     // trace_to_file, and the accelerator where one was built
  kLogging,  // trace_to_logging, and the package without its accelerator
};
[[nodiscard]] std::vector<Outcome> viaPython(const Setup& setup, PythonTrace trace,
                                             const std::vector<BindingRun>& runs);

// The Java binding: its single methods and its batches, tracing into
// System.Logger. Built in with PRIDC_WAYS_JAVA (where the binding is built:
// not for Windows, nor under the sanitizers). A String holds Unicode text
// alone, so the values that are not UTF-8 are not given to it.
[[nodiscard]] bool javaTakes(const std::string& value);
// A Logger is told a record's level, as one of its own, and its body, not
// its module: the records are "<System.Logger level> <body>", the class's put
// so by asTheLoggerSeesIt. The binding's TRACE records of an entry and an
// exit stand as the default trace writes those, level-1 "Enter <label>" and
// "Exit <label>": as DEBUG ones.
[[nodiscard]] std::vector<Outcome> viaJava(const Setup& setup, const std::vector<BindingRun>& runs);
[[nodiscard]] std::string asTheLoggerSeesIt(const std::string& record);

}  // namespace ways_in

#endif  // PRIDC_TESTS_WAYS_IN_OTHER_PROCESS_WAYS_H_
