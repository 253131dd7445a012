#ifndef PRIDC_TESTS_WAYS_IN_WAYS_H_
#define PRIDC_TESTS_WAYS_IN_WAYS_H_

// The ways into the library, each run on a command's values at a trace
// threshold, and what each gives: the results, and the trace records the
// converter wrote meanwhile. The records of making and destroying the
// converter are no conversion's, and are left out.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "Table.h"

namespace ways_in {

struct Outcome {
  std::vector<Result> results;  // one a value
  // "L<level> M<module> <body>", the body escaped as the default trace
  // writes it, in the order written.
  std::vector<std::string> records;
  // Of the ways inside this process: what the services were asked (each
  // checkValid and each lookup) ...
  int serviceCalls = 0;
  // ... and, of those that convert a value a call, for each value.
  struct PerValue {
    std::size_t records;
    int serviceCalls;
  };
  std::vector<PerValue> perValue;
};

// A record as the default trace writes it ("2026-12-22T16:10:12.123456Z L5
// M1 T4242 <body>"), without the time and the thread: "L5 M1 <body>".
[[nodiscard]] std::string withoutTimeAndThread(std::string_view record);

// --- in this process ------------------------------------------------------

enum class Way {
  kClass,   // the class's members (in a build over C, the class over C)
  kHandle,  // pridc_converter_... on the class's object
  kSingle,  // pridc_... without a handle
  kBatch,   // pridc_devids_to_... and pridc_..._to_devids
};
[[nodiscard]] const char* wayName(Way way);
// The name conversions have no batch form.
[[nodiscard]] bool hasForm(Way way, Command command);

// Hands the library services of this test's own, through the C surface:
// settings that give the setup's separator, and a trace that counts every
// checkValid, lets through the records of the threshold and above, and
// collects them. REQUIRES: called before the converter is first made.
void handOverServices();

// A converter made afresh under `setup`; what making it asked and wrote is
// not kept.
void startConverter(const Setup& setup);

[[nodiscard]] Outcome convert(Way way, Command command, int threshold,
                              const std::vector<std::string>& values);

}  // namespace ways_in

#endif  // PRIDC_TESTS_WAYS_IN_WAYS_H_
