// ridconv fed what no operator should feed it: lines with NUL bytes, high
// bytes, carriage returns, only separators, a megabyte of text or more than
// the cap on a line (those are skipped and reported), and
// settings files that are huge, deep, carry a DOCTYPE or hold a newline or a
// megabyte in a value. It keeps converting, one output line per input line,
// every message on a line of its own, and exits with the status it documents.

#include <gtest/gtest.h>

#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "RunRidconv.h"
#include "port/TestPort.h"

namespace ridconv_test {
namespace {

using namespace std::string_literals;

constexpr std::size_t kMegabyte = std::size_t{1} << 20;
// ridconv's cap on an input line, without its newline.
constexpr std::size_t kMaxLine = kMegabyte;

std::string repeat(const std::string& text, std::size_t times) {
  std::string out;
  out.reserve(text.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += text;
  return out;
}

// One input line and the output line it must give; an empty expected line
// with `fails` set stands for a value that is reported and skipped.
struct Line {
  std::string input;
  std::string output;
  bool fails;
};

std::string joined(const std::vector<Line>& lines, std::string Line::*field) {
  std::string text;
  for (const Line& line : lines) text += line.*field + "\n";
  return text;
}

// Every message is one line of printable ASCII that names its input line.
void expectOneMessagePerFailure(const std::vector<Line>& lines, const std::string& err) {
  for (const char c : err) {
    ASSERT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7F)) << "stderr holds byte " << int(c);
  }
  std::vector<std::string> expected;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].fails) expected.push_back("ridconv: line " + std::to_string(i + 1) + ": ");
  }
  const std::vector<std::string> messages = ridconv_test::lines(err);
  ASSERT_EQ(messages.size(), expected.size()) << err.substr(0, 2000);
  for (std::size_t i = 0; i < messages.size(); ++i) {
    EXPECT_EQ(messages[i].rfind(expected[i], 0), 0u) << messages[i].substr(0, 200);
  }
}

// Each line of a trace file is one whole record: it starts with a header.
void expectOneRecordPerLine(const std::string& trace) {
  // Only the line's start is matched: std::regex recurses per character, and
  // a record may hold a megabyte.
  const std::regex header(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d+Z L\d M\d+ T\d+ )");
  for (const std::string& record : ridconv_test::lines(trace)) {
    const std::string start = record.substr(0, 80);
    ASSERT_TRUE(std::regex_search(start, header, std::regex_constants::match_continuous)) << start;
  }
}

struct BatchRun {
  const char* name;
  std::string command;
  std::vector<Line> lines;
};
void PrintTo(const BatchRun& run, std::ostream* out) { *out << run.name; }

class RidconvBadLines : public ::testing::TestWithParam<BatchRun> {
 protected:
  // Runs the batch on its worker threads, then on one thread with every
  // trace record written to a file; both must give the same.
  void runBothWays() {
    const BatchRun& run = GetParam();
    const std::string input = joined(run.lines, &Line::input);
    const std::string expected = joined(run.lines, &Line::output);
    bool anyFails = false;
    for (const Line& line : run.lines) anyFails = anyFails || line.fails;

    const Result parallel = runRidconv(dir_, {run.command}, input);
    EXPECT_EQ(parallel.status, anyFails ? 1 : 0);
    EXPECT_TRUE(parallel.out == expected) << "stdout is not aligned with stdin";
    expectOneMessagePerFailure(run.lines, parallel.err);

    const Result serial =
        runRidconv(dir_, {"--trace", "1", "--trace-file", "@DIR@/trace.log", run.command}, input);
    EXPECT_EQ(serial.status, parallel.status);
    EXPECT_TRUE(serial.out == parallel.out);
    EXPECT_EQ(serial.err, parallel.err);
    expectOneRecordPerLine(readFile(dir_.file("trace.log")));
  }

  TempDir dir_;
};

TEST_P(RidconvBadLines, StayAlignedAndReported) { runBothWays(); }

// The last line of an input that does not end with a newline has the cap of
// every other line, on the worker threads and on one.
TEST(RidconvLastLineWithoutNewline, HasTheCapOfEveryLine) {
  TempDir dir;
  const struct {
    std::string input;
    std::string out;
    int status;
  } cases[] = {
      {std::string(kMaxLine - 1, '0') + "1", "OS=1\n", 0},
      {"2\n" + std::string(kMaxLine - 1, '0') + "1", "NE=2\nOS=1\n", 0},
      {std::string(kMaxLine, '0') + "1", "\n", 1},
  };
  for (const auto& c : cases) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"devid2fdn"},
          std::vector<std::string>{"--trace", "5", "--trace-file", "@DIR@/t.log", "devid2fdn"}}) {
      const Result result = runRidconv(dir, args, c.input);
      EXPECT_EQ(result.status, c.status) << args.size() << " arguments, " << c.input.size();
      EXPECT_EQ(result.out, c.out) << args.size() << " arguments, " << c.input.size();
    }
  }
}

// As long as a line may be.
const std::string kLongDn = "NE=7,X=" + std::string(kMaxLine - 7, 'x');

INSTANTIATE_TEST_SUITE_P(
    Batch, RidconvBadLines,
    ::testing::Values(BatchRun{"DnToDeviceId",
                               "resdn2devid",
                               {{"NE=1\0X"s, "1", false},
                                {"\xFF\xFE=5", "5", false},
                                {"NE=\xC3(", "0", false},  // no digits read as 0
                                {",,,", "", true},
                                {"", "", true},
                                {"NE=3\r", "3", false},
                                {"\0"s, "", true},
                                {kLongDn, "7", false},
                                {"NE=" + std::string(kMaxLine - 3, '9'), "", true},
                                {std::string(kMaxLine, ','), "", true},
                                {std::string(kMaxLine - 5, ',') + "NE=-1", "4294967295", false},
                                // One byte over the cap: skipped unread.
                                {std::string(kMaxLine - 4, ',') + "NE=-1", "", true},
                                {"NE=2", "2", false}}},
                      BatchRun{"DnToDn",
                               "fdn2resdn",
                               {{"NE=1\0X"s, "NE=1\0X"s, false},
                                {"\xFF\xFE=5", "\xFF\xFE=5", false},
                                {",,,", ",,,", false},
                                {"\r", "", false},  // a line end of CR LF
                                {"\rX\r\r", "\rX\r", false},
                                {kLongDn, kLongDn, false},
                                {kLongDn + "x", "", true},
                                {"", "", false}}},
                      BatchRun{"DeviceIdToDn",
                               "devid2fdn",
                               {{"4294967296", "", true},
                                {"-1", "", true},
                                {"0x", "", true},
                                {"0x1FFFFFFFF", "", true},
                                {"4\0"s, "", true},
                                {"\xFF", "", true},
                                {std::string(kMaxLine - 1, '0') + "1", "OS=1", false},
                                {std::string(kMaxLine, '9'), "", true},
                                {std::string(kMaxLine, '0') + "1", "", true},
                                {std::string(3 * kMaxLine, '0'), "", true},
                                {"4294967295", "NE=-1", false}}}),
    [](const ::testing::TestParamInfo<BatchRun>& instance) { return instance.param.name; });

// A settings file, and what `params` or a conversion makes of it.
struct SettingsRun {
  const char* name;
  std::string xml;
  std::vector<std::string> args;  // after --settings FILE
  std::string input;
  int status;
  std::string out;
  std::string err;  // ECMAScript, matched against the whole of stderr
};
void PrintTo(const SettingsRun& run, std::ostream* out) { *out << run.name; }

class RidconvBadSettings : public ::testing::TestWithParam<SettingsRun> {
 protected:
  TempDir dir_;
};

TEST_P(RidconvBadSettings, LoadsOrRefusesCleanly) {
  const SettingsRun& run = GetParam();
  dir_.write("settings.xml", run.xml);
  // Opening a FIFO for reading blocks until someone writes: a ridconv that
  // tried to read the one the DOCTYPE names would hang and fail the test on
  // its timeout. (Where there are no FIFOs the name is of no file.)
  test_port::makeFifo(dir_.file("fifo"));
  std::vector<std::string> args = {"--settings", "@DIR@/settings.xml"};
  args.insert(args.end(), run.args.begin(), run.args.end());

  const Result result = runRidconv(dir_, args, run.input);
  EXPECT_EQ(result.status, run.status);
  EXPECT_TRUE(result.out == run.out) << result.out.substr(0, 200);
  EXPECT_TRUE(std::regex_match(result.err, std::regex(run.err))) << result.err.substr(0, 2000);
}

const std::string kDeep =
    repeat("<d>", std::size_t{1} << 18) + repeat("</d>", std::size_t{1} << 18);
// Siblings must differ in name, since a key names one element.
std::string siblings(std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) out += "<x" + std::to_string(i) + "/>";
  return out;
}
const std::string kMegabyteSeparator = repeat("<>", kMegabyte / 2);
// Twice in a line that stays within the cap.
const std::string kLongSeparator = repeat("<>", kMaxLine / 8);

std::string settings(const std::string& separator, const std::string& before = "") {
  return before + "<vorn>" + "<eam><dn_separator>" + separator + "</dn_separator></eam></vorn>";
}

std::string billionLaughs() {
  std::string doctype = "<!DOCTYPE vorn [<!ENTITY lol0 \"lol\">";
  for (int level = 1; level <= 9; ++level) {
    doctype += "<!ENTITY lol" + std::to_string(level) + " \"" +
               repeat("&lol" + std::to_string(level - 1) + ";", 10) + "\">";
  }
  return doctype + "]>";
}

INSTANTIATE_TEST_SUITE_P(
    Files, RidconvBadSettings,
    ::testing::Values(
        SettingsRun{
            "Huge",
            "<vorn>" + siblings(1000000) + "<eam><dn_separator>;</dn_separator></eam></vorn>",
            {"params"},
            "",
            0,
            "dn_separator=;\ndn_localne=OS=1\n",
            ""},
        SettingsRun{"Deep",
                    "<vorn>" + kDeep + "<eam><dn_separator>;</dn_separator></eam></vorn>",
                    {"resdn2devid"},
                    "X,Y;NE=3\n",
                    1,
                    "\n",
                    "ridconv: line 1: no device ID in DN: 'X,Y;NE=3'\n"},
        SettingsRun{"DeepAndUnclosed",
                    "<vorn>" + repeat("<d>", std::size_t{1} << 18),
                    {"params"},
                    "",
                    2,
                    "",
                    "ridconv: settings file '.*/settings\\.xml', line 1, column \\d+: [^\n]+\n"},
        // Declared entities are refused, never expanded and never left as
        // the literal reference.
        SettingsRun{"DeclaredEntitiesAreRefused",
                    settings("&lol9;", billionLaughs()),
                    {"params"},
                    "",
                    2,
                    "",
                    "ridconv: settings file '.*/settings\\.xml', line 1, column \\d+: the entity "
                    "'&lol9;' is declared in the DOCTYPE, and such entities are not expanded"
                    "[^\n]*\n"},
        SettingsRun{"ExternalEntityIsRefusedUnread",
                    settings("&fifo;", "<!DOCTYPE vorn [<!ENTITY fifo SYSTEM \"fifo\">]>"),
                    {"params"},
                    "",
                    2,
                    "",
                    "ridconv: settings file '.*/settings\\.xml', line 1, column \\d+: the entity "
                    "'&fifo;' [^\n]+\n"},
        SettingsRun{"UndefinedEntity",
                    "<vorn>\n<eam><dn_separator>&s;</dn_separator></eam></vorn>",
                    {"params"},
                    "",
                    2,
                    "",
                    "ridconv: settings file '.*/settings\\.xml', line 2, column 20: undefined "
                    "entity '&s;' [^\n]+\n"},
        SettingsRun{"ExternalDtdIsNotRead",
                    settings(";", "<!DOCTYPE vorn SYSTEM \"fifo\">"),
                    {"params"},
                    "",
                    0,
                    "dn_separator=;\ndn_localne=OS=1\n",
                    ""},
        SettingsRun{"LongSeparator",
                    settings(repeat("&lt;&gt;", kMaxLine / 8)),
                    {"resdn2devid"},
                    kLongSeparator + "NE=6" + kLongSeparator + "X=1\nNE=6,X\n",
                    0,
                    "6\n6\n",
                    ""},
        SettingsRun{"MegabyteSeparatorPrinted",
                    settings(repeat("&lt;&gt;", kMegabyte / 2)),
                    {"params"},
                    "",
                    0,
                    "dn_separator=" + kMegabyteSeparator + "\ndn_localne=OS=1\n",
                    ""},
        // A parameter printed with its newline would shift dn_localne to the
        // third line; it is reported instead, and its line left empty.
        SettingsRun{"NewlineInAParameter",
                    settings("&#10;"),
                    {"params"},
                    "",
                    1,
                    "\ndn_localne=OS=1\n",
                    "ridconv: dn_separator spans lines: '\\\\n'\n"}),
    [](const ::testing::TestParamInfo<SettingsRun>& instance) { return instance.param.name; });

}  // namespace
}  // namespace ridconv_test
