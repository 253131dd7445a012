// ridconv started without one of its standard streams, on every platform: no
// file it opens takes the stream's place, so results never land in the trace
// file, and a missing stdin or stdout is a failure, not silence.

#include <gtest/gtest.h>

#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "RunRidconv.h"

namespace ridconv_test {
namespace {

struct ClosedCase {
  const char* name;
  Closed closed;
  std::vector<std::string> args;
  std::string input;
  int status;
  std::string out;  // when stdout is open
  std::string err;  // ECMAScript, the whole of stderr when it is open
};
void PrintTo(const ClosedCase& c, std::ostream* os) { *os << c.name; }

class RidconvClosedStream : public ::testing::TestWithParam<ClosedCase> {};

TEST_P(RidconvClosedStream, TakesNoFileForIt) {
  const ClosedCase& c = GetParam();
  TempDir dir;
  const Result result = runRidconv(dir, c.args, c.input, c.closed);

  EXPECT_EQ(result.status, c.status);
  if (c.closed != Closed::kStdout) {
    EXPECT_EQ(result.out, c.out);
  }
  if (c.closed != Closed::kStderr) {
    EXPECT_TRUE(std::regex_match(result.err, std::regex(c.err))) << result.err;
  }
  for (const std::string& line : lines(readFile(dir.file("trace.log")))) {
    EXPECT_TRUE(std::regex_search(line, std::regex(R"(^\d{4}-\d\d-\d\dT\S+ L\d M\d+ T\d+ )")))
        << "not a trace record: " << line;
  }
}

const std::vector<std::string> kTracedToFile = {"--trace", "1", "--trace-file", "@DIR@/trace.log"};
std::vector<std::string> traced(std::vector<std::string> args) {
  args.insert(args.begin(), kTracedToFile.begin(), kTracedToFile.end());
  return args;
}

const char kStdoutFails[] = "ridconv: cannot write standard output: Bad file descriptor\n";

INSTANTIATE_TEST_SUITE_P(
    Descriptors, RidconvClosedStream,
    ::testing::Values(
        ClosedCase{"StdoutWithTraceFile", Closed::kStdout, traced({"devid2fdn", "42"}), "", 1, "",
                   kStdoutFails},
        ClosedCase{"StdoutInBatchWithTraceFile", Closed::kStdout, traced({"devid2fdn"}), "42\n1\n",
                   1, "", kStdoutFails},
        ClosedCase{"StdoutForVersion", Closed::kStdout, {"--version"}, "", 1, "", kStdoutFails},
        ClosedCase{"StderrWithTraceFile", Closed::kStderr, traced({"fdn2devid", "NE", "NE=3"}), "",
                   1, "\n3\n", ""},
        ClosedCase{"StdinInBatch", Closed::kStdin, traced({"devid2fdn"}), "", 1, "",
                   "ridconv: cannot read standard input: Bad file descriptor\n"},
        // Without tracing the batch runs on its worker threads.
        ClosedCase{"StdinInParallelBatch",
                   Closed::kStdin,
                   {"devid2fdn"},
                   "",
                   1,
                   "",
                   "ridconv: cannot read standard input: Bad file descriptor\n"}),
    [](const ::testing::TestParamInfo<ClosedCase>& instance) { return instance.param.name; });

}  // namespace
}  // namespace ridconv_test
