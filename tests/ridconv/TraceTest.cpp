// --trace and --trace-file: records of the chosen levels, one line each, also
// for a value with a newline in it.

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "RunRidconv.h"
#include "port/TestPort.h"

namespace ridconv_test {
namespace {

// "2026-12-22T16:10:12.123456Z L5 M1 T4242 <body>"
const std::regex kRecord(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{6}Z L(\d) M\d+ T\d+ .*)");

std::vector<std::string> records(const std::string& text, int level) {
  std::vector<std::string> found;
  for (const std::string& line : lines(text)) {
    std::smatch match;
    if (std::regex_match(line, match, kRecord) && std::stoi(match[1]) == level) {
      found.push_back(line);
    }
  }
  return found;
}

// Every line of `text` is a trace record or one of ridconv's messages.
void expectOnlyRecordsAndMessages(const std::string& text) {
  for (const std::string& line : lines(text)) {
    EXPECT_TRUE(std::regex_match(line, kRecord) || line.rfind("ridconv: ", 0) == 0)
        << "a line of its own: " << line;
  }
}

TEST(RidconvTrace, NothingByDefault) {
  TempDir dir;
  const Result result = runRidconv(dir, {"fdn2devid", "NE"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "ridconv: no device ID in DN: 'NE'\n");
}

TEST(RidconvTrace, LevelAndAboveToStderr) {
  TempDir dir;
  const Result result = runRidconv(dir, {"--trace", "notice", "params"});
  EXPECT_EQ(result.status, 0);
  expectOnlyRecordsAndMessages(result.err);
  EXPECT_TRUE(records(result.err, 1).empty());
  EXPECT_TRUE(records(result.err, 2).empty()) << result.err;
  const std::vector<std::string> parameters = records(result.err, 3);
  ASSERT_EQ(parameters.size(), 2u) << result.err;
  EXPECT_NE(parameters[0].find("m_strNEDNSeparator = ,"), std::string::npos) << parameters[0];
}

// The failed DN holds a newline and text that looks like a record: it shows
// up escaped inside the converter's records and ridconv's message, never as a
// line of its own.
TEST(RidconvTrace, ValueWithNewlineStaysInsideItsRecord) {
  TempDir dir;
  const std::string forged = "2026-01-01T00:00:00.000000Z L5 M1 T1 forged";
  const Result result = runRidconv(dir, {"--trace", "5", "fdn2devid", "NE\n" + forged});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "\n");
  const std::vector<std::string> all = lines(result.err);
  ASSERT_EQ(all.size(), 3u) << result.err;
  for (const std::string& line : all) {
    EXPECT_EQ(line.rfind("2026-01-01", 0), std::string::npos) << line;
    EXPECT_NE(line.find("NE\\n2026-01-01"), std::string::npos) << line;
  }
  EXPECT_EQ(records(result.err, 5).size(), 2u);
  EXPECT_EQ(all.back().rfind("ridconv: no device ID in DN: 'NE\\n2026-01-01", 0), 0u);
}

TEST(RidconvTrace, ToFileInsteadOfStderr) {
  TempDir dir;
  const Result result = runRidconv(
      dir, {"--trace", "1", "--trace-file", "@DIR@/trace.log", "resdn2fdn", "NE=1\nforged"});
  // Printed, the result would take two lines.
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "\n");
  EXPECT_EQ(result.err, "ridconv: result spans lines: 'NE=1\\nforged'\n");

  const std::string trace = readFile(dir.file("trace.log"));
  expectOnlyRecordsAndMessages(trace);
  EXPECT_TRUE(records(trace, 5).empty());
  bool sawInput = false;
  for (const std::string& record : records(trace, 1)) {
    sawInput = sawInput || record.find("strResDN(NE=1\\nforged)") != std::string::npos;
  }
  EXPECT_TRUE(sawInput) << trace;
}

// With tracing on, a batch runs on one thread: each message comes right after
// the records of its own line.
TEST(RidconvTrace, BatchMessagesFollowTheirRecords) {
  TempDir dir;
  const Result result = runRidconv(dir, {"--trace", "5", "fdn2devid"}, "NE=1\nA\nNE=2\nB\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "1\n\n2\n\n");
  const std::vector<std::string> all = lines(result.err);
  ASSERT_EQ(all.size(), 6u) << result.err;
  EXPECT_NE(all[0].find("strResDN(A)"), std::string::npos);
  EXPECT_EQ(all[2], "ridconv: line 2: no device ID in DN: 'A'");
  EXPECT_NE(all[3].find("strResDN(B)"), std::string::npos);
  EXPECT_EQ(all[5], "ridconv: line 4: no device ID in DN: 'B'");
}

// A trace file that is ridconv's own stderr, by its name or as /dev/stderr
// (2>log --trace-file log): records and messages share the one descriptor, so
// none overwrites another.
TEST(RidconvTrace, ToAFileThatIsStderrLosesNothing) {
  std::vector<std::string> names = {"@DIR@/.stderr"};  // the file runRidconv makes stderr
  if (!test_port::namesAreUtf16()) names.emplace_back("/dev/stderr");
  for (const std::string& name : names) {
    TempDir dir;
    const Result result =
        runRidconv(dir, {"--trace", "5", "--trace-file", name, "fdn2devid"}, "NE=1\nA\nNE=2\nB\n");
    EXPECT_EQ(result.status, 1) << name;
    EXPECT_EQ(result.out, "1\n\n2\n\n") << name;
    const std::vector<std::string> all = lines(result.err);
    ASSERT_EQ(all.size(), 6u) << name << ":\n" << result.err;
    expectOnlyRecordsAndMessages(result.err);
    EXPECT_EQ(records(result.err, 5).size(), 4u) << name << ":\n" << result.err;
    EXPECT_EQ(all[2], "ridconv: line 2: no device ID in DN: 'A'") << name;
    EXPECT_EQ(all[5], "ridconv: line 4: no device ID in DN: 'B'") << name;
  }
}

}  // namespace
}  // namespace ridconv_test
