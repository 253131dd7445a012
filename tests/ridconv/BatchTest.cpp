// Batch mode: values from stdin, one output line per input line, failures
// reported with their line numbers.

#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "RunRidconv.h"

namespace ridconv_test {
namespace {

struct BatchCase {
  std::string name;
  std::string command;
  std::string input;
  int status;
  std::string out;
  std::string err;  // exact
};

void PrintTo(const BatchCase& c, std::ostream* os) { *os << c.name; }

// The longest line taken, without its line end.
constexpr std::size_t kCap = std::size_t{1} << 20;

class RidconvBatch : public ::testing::TestWithParam<BatchCase> {
 protected:
  TempDir dir_;
};

TEST_P(RidconvBatch, KeepsOutputAlignedWithInput) {
  const BatchCase& c = GetParam();
  const Result result = runRidconv(dir_, {c.command}, c.input);
  EXPECT_EQ(result.status, c.status);
  EXPECT_EQ(result.out, c.out);
  EXPECT_EQ(result.err, c.err);

  // The same on one thread, as with tracing on.
  const Result serial =
      runRidconv(dir_, {"--trace", "5", "--trace-file", "@DIR@/trace.log", c.command}, c.input);
  EXPECT_EQ(serial.status, c.status);
  EXPECT_EQ(serial.out, c.out);
  EXPECT_EQ(serial.err, c.err);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, RidconvBatch,
    ::testing::Values(
        BatchCase{"FailedLinesStayEmpty", "devid2fdn", "42\nabc\n\n1\n", 1, "NE=42\n\n\nOS=1\n",
                  "ridconv: line 2: not a device ID: 'abc'\n"
                  "ridconv: line 3: not a device ID: ''\n"},
        BatchCase{"LastLineWithoutNewline", "devid2resdn", "1\n0xA00000", 0, "OS=1\nEMS=10485760\n",
                  ""},
        BatchCase{"EmptyInput", "devid2fdn", "", 0, "", ""},
        BatchCase{"OnlyAnEmptyLine", "devid2fdn", "\n", 1, "\n",
                  "ridconv: line 1: not a device ID: ''\n"},
        // A carriage return right before the newline is part of the line
        // end; any other is part of the value.
        BatchCase{"CrLfLineEnds", "devid2fdn", "7\r\n8\n0x1\r\n", 0, "NE=7\nNE=8\nOS=1\n", ""},
        BatchCase{"CrLfLastLineWithoutNewline", "devid2fdn", "7\r\n8", 0, "NE=7\nNE=8\n", ""},
        BatchCase{"OtherCarriageReturnsKept", "devid2fdn", "7\r\r\n8\r9\n\r\n1\r", 1, "\n\n\n\n",
                  "ridconv: line 1: not a device ID: '7\\r'\n"
                  "ridconv: line 2: not a device ID: '8\\r9'\n"
                  "ridconv: line 3: not a device ID: ''\n"
                  "ridconv: line 4: not a device ID: '1\\r'\n"},
        BatchCase{"CrLfDnLines", "resdn2fdn", "NE=1\r\n\r\nNE=2,SH=3\r\n", 0, "NE=1\n\nNE=2,SH=3\n",
                  ""},
        BatchCase{"DnLines", "fdn2devid", "NE=1\nNE\n,,\nNE=-1\n", 1, "1\n\n\n4294967295\n",
                  "ridconv: line 2: no device ID in DN: 'NE'\n"
                  "ridconv: line 3: no device ID in DN: ',,'\n"},
        BatchCase{"EmptyDnConvertsToEmpty", "resdn2fdn", "NE=1\n\nNE=2,SH=3\n", 0,
                  "NE=1\n\nNE=2,SH=3\n", ""},
        // Lines are capped at 1 MiB: a longer one is skipped
        // unread, also the last one without a newline.
        BatchCase{"LinesOverTheCap", "fdn2devid",
                  std::string(3 << 20, 'x') + "\nNE=5\n" + std::string(2 << 20, ','), 1, "\n5\n\n",
                  "ridconv: line 1: line longer than 1048576 bytes\n"
                  "ridconv: line 3: line longer than 1048576 bytes\n"},
        // A line of exactly the cap is taken with either line end: the
        // carriage return of CR LF is not part of the line. One byte more is
        // too long, and so is a last line whose CR no newline follows.
        BatchCase{"LinesAtTheCap", "devid2fdn",
                  std::string(kCap - 2, '0') + "42\n" + std::string(kCap - 1, '0') + "1\r\n" +
                      std::string(kCap, '0') + "1\r\n" + std::string(kCap - 1, '0') + "1\r",
                  1, "NE=42\nOS=1\n\n\n",
                  "ridconv: line 3: line longer than 1048576 bytes\n"
                  "ridconv: line 4: line longer than 1048576 bytes\n"}),
    [](const ::testing::TestParamInfo<BatchCase>& instance) { return instance.param.name; });

// An input of many blocks, with lines far longer than a block: every line
// gives its own output line in order, and line numbers count from the start
// of the input, whichever block a line is in.
TEST(RidconvBatchLarge, StaysAlignedAcrossBlocks) {
  TempDir dir;
  std::string input;
  std::string expected;
  std::vector<std::size_t> badLines;
  const std::size_t lineCount = 200000;
  for (std::size_t line = 1; line <= lineCount; ++line) {
    if (line % 50000 == 0) {
      input += std::string(700000, '9') + "\n";  // longer than a block, and too large
      expected += "\n";
      badLines.push_back(line);
    } else if (line % 12345 == 0) {
      input += "bad\n";
      expected += "\n";
      badLines.push_back(line);
    } else {
      input += std::to_string(line) + "\n";
      expected += (line == 1 ? "OS=" : "NE=") + std::to_string(line) + "\n";
    }
  }

  const Result result = runRidconv(dir, {"devid2fdn"}, input);
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(result.out == expected)
      << "stdout differs from the expected " << lineCount << " lines";
  std::vector<std::size_t> reported;
  for (const std::string& message : lines(result.err)) {
    const std::size_t number = std::stoul(message.substr(message.find("line ") + 5));
    reported.push_back(number);
  }
  EXPECT_EQ(reported, badLines);

  // The same on one thread, as with tracing on.
  const Result serial =
      runRidconv(dir, {"--trace", "5", "--trace-file", "@DIR@/trace.log", "devid2fdn"}, input);
  EXPECT_EQ(serial.status, 1);
  EXPECT_TRUE(serial.out == result.out);
  EXPECT_EQ(serial.err, result.err);
}

// DNs are split at the separator of the settings, not at ",", on the worker
// threads as on one thread, where a DN that names no device ID is traced.
TEST(RidconvBatchSettings, SplitsDnsAtTheConfiguredSeparator) {
  TempDir dir;
  dir.write("settings.xml", "<vorn><eam><dn_separator>::</dn_separator></eam></vorn>\n");
  const std::string input = "A,NE=4::X=1\n::NE=9\nX::NE=8\n";
  const std::string settings = "@DIR@/settings.xml";
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{}, std::vector<std::string>{"--trace", "5"}}) {
    std::vector<std::string> args = {"--settings", settings};
    args.insert(args.end(), options.begin(), options.end());
    args.emplace_back("resdn2devid");
    const Result result = runRidconv(dir, args, input);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "4\n9\n\n");
    const std::string message = "ridconv: line 3: no device ID in DN: 'X::NE=8'\n";
    if (options.empty()) {
      EXPECT_EQ(result.err, message);
    } else {
      EXPECT_NE(result.err.find("AdpResDN2DevID: get DevID failed! strResDN(X::NE=8)\n" + message),
                std::string::npos)
          << result.err;
    }
  }
}

}  // namespace
}  // namespace ridconv_test
