// ridconv's commands, value parsing, exit statuses and settings files, one
// table row per run: the arguments and stdin, and the exact stdout, the whole
// of stderr (a regular expression) and the exit status expected.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "RunRidconv.h"
#include "port/TestPort.h"

namespace ridconv_test {
namespace {

// One run of ridconv and what it must give. A row flows from an INSTANTIATE_TEST_SUITE_P list
// through the single TEST_P below, which starts the program once and checks all three
// expectations. usage, goodId and badId build the rows whose shape repeats. Fields are set by
// position, so a new field must go last or every row has to change.
struct Case {
  // Becomes the last part of the test's name, so it must be made of letters, digits and
  // underscores and be unique within its list. The same name in two lists is fine, as
  // UnknownCommand is, because the list's own name comes first.
  std::string name;
  // What follows the program name: options, the command and its values. "@DIR@" in an argument
  // stands for the fixture's shared directory, whose path isn't known when the rows are built.
  std::vector<std::string> args;
  // Text for stdin. A conversion command given no values reads them from there; the rows here pass
  // theirs as arguments and leave this empty.
  std::string input;
  int status;
  // Compared byte for byte, so regular expression characters need no escaping here, unlike in err.
  // A value that fails still owes an empty line: "1\n\n2\n" is three values with the second
  // refused.
  std::string out;
  std::string err;  // ECMAScript, matched against the whole of stderr
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// Case. Without it a failure would show the parameter as a dump of the struct's raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Closes the pattern of a usage error. The leading newline ends the message line that usage() puts
// before it, and the full stop is escaped because the whole is matched as a regular expression.
const std::string kUsageHint = "\nRun 'ridconv --help' for usage\\.\n";

// Both values differ from the defaults, "," and "OS=1", which the Params row pins down. A run that
// ignored its settings file would therefore print something else and fail.
const std::string kGoodSettings =
    "<vorn><eam><dn_separator>;</dn_separator><dn_localne>OS=7</dn_localne></eam></vorn>\n";
// What params prints once kGoodSettings is loaded. Change the two together.
const std::string kGoodParams = "dn_separator=;\ndn_localne=OS=7\n";
// Starts with a dash, and holds a list, a brace group, "=", "," and quotes.
const std::string kOddSettingsName = "-odd [a,b] {c}=d,'e'.xml";

// Holds the directory of input files that the rows share. GoogleTest treats each
// INSTANTIATE_TEST_SUITE_P as a suite of its own, so the files are set up afresh for each list and
// not for each row. Within a list, a row may add files, such as its trace log, but must leave the
// settings files as they are.
class RidconvRun : public ::testing::TestWithParam<Case> {
 protected:
  // Runs before the first row of each list, and again for the next list if one process runs
  // several. The files needed by any list are all written here, so a list doesn't depend on
  // another having run.
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    dir_->write("good.xml", kGoodSettings);
    // Leaves out dn_separator on purpose: AbsentKeyKeepsDefault expects the "," default next to
    // the OS=9 read from here.
    dir_->write("localne-only.xml", "<vorn><eam><dn_localne>OS=9</dn_localne></eam></vorn>\n");
    dir_->write("broken.xml", "<vorn><eam>\n<dn_separator>;</dn_sep></eam></vorn>\n");
    // Names that an option parser might read something into.
    dir_->write(kOddSettingsName, kGoodSettings);
    // The same malformed text under a name with a quote and a control byte, for the row that
    // checks how a file name is escaped in a parse error. The space after \x7f matters: a hex
    // escape takes in every hex digit that follows, so a "b" directly after it would become part
    // of the number.
    dir_->write("it's\x7f broken.xml", "<vorn><eam>\n<dn_separator>;</dn_sep></eam></vorn>\n");
    // A folder that the ANSI code page has no character for.
    dir_->makeDir("名");
    // Needs the folder made just above. The Unicode rows load this file, and one of them writes
    // its trace file beside it.
    dir_->write("名/s.xml", kGoodSettings);
  }
  // Pairs with SetUpTestSuite, once per list. Clearing the pointer keeps a stale directory from
  // being used between two lists.
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }

  // Static because GoogleTest builds a new fixture object for each row, while the directory has to
  // outlive them all. It is null outside the span from SetUpTestSuite to TearDownTestSuite.
  static TempDir* dir_;
};

TempDir* RidconvRun::dir_ = nullptr;

// The body for every row of every list. The checks are EXPECT and not ASSERT, so one failing run
// reports its status, stdout and stderr together.
TEST_P(RidconvRun, PrintsAndExitsAsExpected) {
  const Case& c = GetParam();
  const Result result = runRidconv(*dir_, c.args, c.input);
  EXPECT_EQ(result.status, c.status);
  EXPECT_EQ(result.out, c.out);
  // regex_match has to consume all of stderr, so an empty pattern demands silence and an extra
  // line fails the row. In ECMAScript "." doesn't match a newline, so a pattern ending in ".+\n"
  // also proves that the message stayed on one line.
  EXPECT_TRUE(std::regex_match(result.err, std::regex(c.err))) << "stderr:\n" << result.err;
}

std::string caseName(const ::testing::TestParamInfo<Case>& info) { return info.param.name; }

// Each command once, with values that show which conversion ran.
INSTANTIATE_TEST_SUITE_P(
    Commands, RidconvRun,
    ::testing::Values(
        Case{"DevId2Fdn",
             {"devid2fdn", "42", "1", "0x3E0000", "0xA00000", "4294967295"},
             "",
             0,
             "NE=42\nOS=1\nONE=4063232\nEMS=10485760\nNE=-1\n",
             ""},
        Case{"DevId2ResDn", {"devid2resdn", "0", "0x3F8000"}, "", 0, "NE=0\nOS=4161536\n", ""},
        Case{"Fdn2DevId", {"fdn2devid", "NE=42,SH=1", "NE=-1"}, "", 0, "42\n4294967295\n", ""},
        Case{
            "ResDn2DevId", {"resdn2devid", ",NE=7", "NE=4294967295"}, "", 0, "7\n4294967295\n", ""},
        Case{"ResDn2Fdn", {"resdn2fdn", "NE=1,SH=2", ""}, "", 0, "NE=1,SH=2\n\n", ""},
        Case{"Fdn2ResDn", {"fdn2resdn", "NE=1,SH=2"}, "", 0, "NE=1,SH=2\n", ""},
        Case{"Params", {"params"}, "", 0, "dn_separator=,\ndn_localne=OS=1\n", ""},
        // A command-line value that fails still gives its line, so the results
        // stay aligned with the values.
        Case{"FailureKeepsItsLine",
             {"fdn2devid", "NE=1", "NE", "NE=2"},
             "",
             1,
             "1\n\n2\n",
             "ridconv: no device ID in DN: 'NE'\n"},
        Case{"OptionAfterCommand", {"devid2fdn", "42", "--trace", "5"}, "", 0, "NE=42\n", ""},
        // Level names in any case, as "error" is.
        Case{"TraceLevelNameInCapitals",
             {"--trace", "ERROR", "--trace-file", "@DIR@/t.log", "devid2fdn", "42"},
             "",
             0,
             "NE=42\n",
             ""},
        Case{"DashValueAfterDoubleDash", {"fdn2devid", "--", "-NE=3"}, "", 0, "3\n", ""},
        // "--" ends the options wherever it stands; an option's value is not one.
        Case{"DoubleDashAfterAValue", {"devid2fdn", "1", "--", "2"}, "", 0, "OS=1\nNE=2\n", ""},
        Case{"DoubleDashBeforeTheCommand", {"--", "devid2fdn", "1"}, "", 0, "OS=1\n", ""},
        Case{"DoubleDashAfterOptions",
             {"--settings", "@DIR@/good.xml", "--", "fdn2devid", "--settings", "NE,X=3"},
             "",
             1,
             "\n3\n",
             "ridconv: no device ID in DN: '--settings'\n"},
        Case{"NegativeAfterDoubleDash",
             {"devid2fdn", "--", "-5"},
             "",
             1,
             "\n",
             "ridconv: not a device ID: '-5'\n"},
        // A device ID takes no sign, not even on 0; a DN's number is read as
        // the converter reads it.
        Case{"MinusZero",
             {"devid2fdn", "--", "-0"},
             "",
             1,
             "\n",
             "ridconv: not a device ID: '-0'\n"},
        Case{"MinusZeroInADn", {"fdn2devid", "NE=-0"}, "", 0, "0\n", ""},
        Case{"SecondDoubleDashIsAValue",
             {"resdn2fdn", "--", "a", "--", "b"},
             "",
             0,
             "a\n--\nb\n",
             ""},
        Case{"DoubleDashAsAnOptionsValue",
             {"--settings", "--", "params"},
             "",
             2,
             "",
             "ridconv: cannot read settings file '--': No such file or directory\n"},
        // A command name among the values is a value.
        Case{"CommandNameAsValue", {"resdn2fdn", "params"}, "", 0, "params\n", ""}),
    caseName);

// Builds a row for a command line that is refused: status 2, nothing on stdout, and the message
// followed by the hint. The message is a pattern, so callers escape special characters. "no
// command given" becomes "ridconv: no command given\nRun 'ridconv --help' for usage\.\n". A
// message ending in ".*" accepts whatever else stands on its first line.
Case usage(const std::string& name, std::vector<std::string> args, const std::string& message) {
  return Case{name, std::move(args), "", 2, "", "ridconv: " + message + kUsageHint};
}

// Each argument after the command is one value, exactly as typed, and an
// option's value is taken as typed in either spelling.
INSTANTIATE_TEST_SUITE_P(
    AsTyped, RidconvRun,
    ::testing::Values(
        Case{"EachArgumentIsOneValue",
             {"resdn2fdn", "[NE=1,SH=2]", "[]", "[NE=1]", "{}", "{a,b}", "\"NE=1\"", "'NE=1'",
              " NE = 1 ", "", "NE=1=2", ",", "++", "/x", "-", "-5", "*", "?.xml"},
             "",
             0,
             "[NE=1,SH=2]\n[]\n[NE=1]\n{}\n{a,b}\n\"NE=1\"\n'NE=1'\n NE = 1 \n\nNE=1=2\n,\n++\n/"
             "x\n-\n-5\n*\n?.xml\n",
             ""},
        Case{"ListIsNoDeviceIds",
             {"devid2fdn", "[1,2]"},
             "",
             1,
             "\n",
             "ridconv: not a device ID: '\\[1,2\\]'\n"},
        Case{"OptionsAfterDoubleDashAreValues",
             {"resdn2fdn", "--", "--settings=x", "-h", "--help", "--version", "--trace"},
             "",
             0,
             "--settings=x\n-h\n--help\n--version\n--trace\n",
             ""},
        Case{"AttachedValues", {"--settings=@DIR@/good.xml", "params"}, "", 0, kGoodParams, ""},
        Case{"AttachedValueAfterTheCommand",
             {"params", "--settings=@DIR@/good.xml"},
             "",
             0,
             kGoodParams,
             ""},
        // The records go to the file, not to stderr.
        Case{"AttachedTraceOptions",
             {"--trace=error", "fdn2devid", "--trace-file=@DIR@/attached.log", "NE"},
             "",
             1,
             "\n",
             "ridconv: no device ID in DN: 'NE'\n"},
        Case{"OddFileName", {"--settings", kOddSettingsName, "params"}, "", 0, kGoodParams, ""},
        Case{"OddFileNameAttached",
             {"--settings=" + kOddSettingsName, "params"},
             "",
             0,
             kGoodParams,
             ""},
        Case{"EmptyAttachedValueIsEmpty",
             {"--settings=", "params"},
             "",
             2,
             "",
             "ridconv: cannot read settings file '': .+\n"},
        Case{"ValueThatLooksLikeAnOption",
             {"--settings", "-h", "params"},
             "",
             2,
             "",
             "ridconv: cannot read settings file '-h': .+\n"},
        usage("NoValueForAFlag", {"--help=yes"}, "--help takes no value"),
        usage("OptionTwice", {"--settings", "a", "params", "--settings=b"},
              "--settings given more than once"),
        usage("UnknownOptionWithValue", {"--bogus=1", "params"}, "unknown option '--bogus'"),
        usage("NoWindowsStyleOptions", {"/settings", "x", "params"},
              "unknown command '/settings'")),
    caseName);

// Whatever a message echoes from the user is escaped, so that a value, an
// option or a file name can neither break its line nor reach the terminal as
// a control sequence.
INSTANTIATE_TEST_SUITE_P(
    EscapedInMessages, RidconvRun,
    ::testing::Values(
        Case{"ValueAtTheEdgesOfPrintable",
             {"devid2fdn", "\x1f ~\x7f\xc3\xa9"},
             "",
             1,
             "\n",
             "ridconv: not a device ID: '\\\\x1f ~\\\\x7f\\\\xc3\\\\xa9'\n"},
        usage("UnknownCommand", {"dev\x7fid\x1b[2J"}, "unknown command 'dev\\\\x7fid\\\\x1b\\[2J'"),
        usage("UnknownOption", {"--\x7f\n", "params"}, "unknown option '--\\\\x7f\\\\n'"),
        usage("TraceLevel", {"--trace", "\x7f", "params"},
              "--trace: not a trace level: '\\\\x7f'.*"),
        usage("ValueOfParams", {"params", "\x1b[2J"}, "params takes no values, got '\\\\x1b\\[2J'"),
        Case{"SettingsFileName",
             {"--settings", "@DIR@/a\nb\x1b[31m\x7f.xml", "params"},
             "",
             2,
             "",
             "ridconv: cannot read settings file '.*/a\\\\nb\\\\x1b\\[31m\\\\x7f\\.xml': .+\n"},
        Case{"MalformedSettingsFileName",
             {"--settings", "@DIR@/it's\x7f broken.xml", "params"},
             "",
             2,
             "",
             "ridconv: settings file '.*/it\\\\'s\\\\x7f broken\\.xml', line 2, column \\d+: .+\n"},
        Case{"TraceFileName",
             {"--trace", "1", "--trace-file", "@DIR@/no-such-dir/\x1b]0;x\x07.log", "devid2fdn",
              "1"},
             "",
             2,
             "",
             "ridconv: cannot open trace file '.*/no-such-dir/\\\\x1b\\]0;x\\\\x07\\.log': .+\n"}),
    caseName);

// Text outside ASCII, which Windows passes in UTF-16: values, results and
// file names are the same UTF-8 on every system.
INSTANTIATE_TEST_SUITE_P(
    Unicode, RidconvRun,
    ::testing::Values(
        Case{"Value", {"resdn2fdn", "NE=名,SH=é,X=😀"}, "", 0, "NE=名,SH=é,X=😀\n", ""},
        Case{"ValueInAMessage",
             {"fdn2devid", "名"},
             "",
             1,
             "\n",
             "ridconv: no device ID in DN: '\\\\xe5\\\\x90\\\\x8d'\n"},
        Case{"SettingsFileInAFolder",
             {"--settings", "@DIR@/名/s.xml", "params"},
             "",
             0,
             kGoodParams,
             ""},
        Case{"TraceFileInAFolder",
             {"--trace", "5", "--trace-file", "@DIR@/名/t.log", "fdn2devid", "NE"},
             "",
             1,
             "\n",
             "ridconv: no device ID in DN: 'NE'\n"},
        Case{"FileNameInAMessage",
             {"--settings", "@DIR@/名/missing.xml", "params"},
             "",
             2,
             "",
             "ridconv: cannot read settings file '.*/\\\\xe5\\\\x90\\\\x8d/missing\\.xml': No "
             "such file or directory\n"}),
    caseName);

// A row for an ID that converts. The DN is plain text and not a pattern: value "0X2a" with dn
// "NE=42" expects exactly "NE=42\n", a silent stderr and status 0.
Case goodId(const std::string& name, const std::string& value, const std::string& dn) {
  return Case{name, {"devid2fdn", value}, "", 0, dn + "\n", ""};
}

// A row for an ID that is refused: status 1, and an empty line in place of the result. The text in
// shown is a pattern and includes the quotes. A backslash that ridconv prints is written as four:
// "'1\\\\r'" in the source is the pattern '1\\r', which matches a printed '1\r' with a backslash
// and an r.
Case badId(const std::string& name, const std::string& value, const std::string& shown) {
  return Case{name, {"devid2fdn", value}, "", 1, "\n", "ridconv: not a device ID: " + shown + "\n"};
}

// The accepted range is 0 to 4294967295, in decimal or after 0x or 0X. The DN shows the number as
// signed 32-bit, hence -1 for the largest. 4294967296 is the first value past the range, and the
// twenty nines overflow 64 bits as well, which would catch a parser that wraps round. The rows
// with leading zeros show that the limit is on the value, not on the number of digits.
INSTANTIATE_TEST_SUITE_P(
    DeviceIds, RidconvRun,
    ::testing::Values(
        goodId("Zero", "0", "NE=0"), goodId("Largest", "4294967295", "NE=-1"),
        goodId("HexLargest", "0xFFFFFFFF", "NE=-1"), goodId("HexUpperPrefix", "0X2a", "NE=42"),
        goodId("HexLowerDigits", "0xff", "NE=255"),
        goodId("HexLowerLargest", "0xffffffff", "NE=-1"),
        goodId("HexMixedDigits", "0xa0fFfF", "EMS=10551295"),
        goodId("HexEveryDigit", "0x12345678", "NE=305419896"),
        goodId("HexEveryLetter", "0xabcdef", "ONE=11259375"),
        goodId("HexEveryUpperLetter", "0XABCDEF", "ONE=11259375"),
        goodId("LeadingZeros", "0000000000000042", "NE=42"),
        goodId("HexLeadingZeros", "0x00000000000001", "OS=1"), badId("Word", "abc", "'abc'"),
        badId("Negative", "-5", "'-5'"), badId("Plus", "+5", "'\\+5'"), badId("Empty", "", "''"),
        badId("TooLarge", "4294967296", "'4294967296'"),
        badId("ManyDigits", "99999999999999999999", "'99999999999999999999'"),
        badId("LeadingBlank", " 1", "' 1'"), badId("TrailingBlank", "1 ", "'1 '"),
        // On the command line a carriage return is part of the value.
        badId("TrailingCarriageReturn", "1\r", "'1\\\\r'"), badId("PrefixOnly", "0x", "'0x'"),
        badId("HexTooLarge", "0x100000000", "'0x100000000'"),
        badId("BadHexDigit", "0x1g", "'0x1g'"), badId("Decimal", "1.0", "'1\\.0'"),
        // Control bytes, quotes and backslashes are escaped, so the message
        // stays one line.
        badId("Escaped", "a\tb\x01'\\\n", "'a\\\\tb\\\\x01\\\\'\\\\\\\\\\\\n'")),
    caseName);

// Status 0 means every value converted, and 1 that at least one failed while the others were still
// printed. Status 2 means the run was refused before any result: a bad command line, settings file
// or trace file. The rows also fix which complaint wins: "--bogus" alone is reported as an unknown
// option, not as a missing command. Trace levels 0 and 6 lie just outside the accepted numbers.
INSTANTIATE_TEST_SUITE_P(
    ExitStatus, RidconvRun,
    ::testing::Values(
        Case{"AllConverted", {"devid2fdn", "1"}, "", 0, "OS=1\n", ""},
        Case{"OneFailed",
             {"devid2fdn", "1", "x"},
             "",
             1,
             "OS=1\n\n",
             "ridconv: not a device ID: 'x'\n"},
        usage("NoCommand", {}, "no command given"),
        usage("OnlyOptions", {"--trace", "1"}, "no command given"),
        usage("UnknownCommand", {"devid2dn", "1"}, "unknown command 'devid2dn'"),
        usage("UnknownOptionFirst", {"--bogus"}, "unknown option '--bogus'"),
        usage("UnknownOption", {"--bogus", "params"}, "unknown option '--bogus'"),
        usage("UnknownOptionAfterCommand", {"devid2fdn", "1", "--bogus"},
              "unknown option '--bogus'"),
        usage("UnknownShortOption", {"fdn2devid", "-NE=1"}, "unknown option '-NE=1'"),
        usage("OnlyDoubleDash", {"--"}, "no command given"),
        usage("OptionAsCommandAfterDoubleDash", {"--", "--trace", "1"},
              "unknown command '--trace'"),
        usage("UnknownCommandAfterDoubleDash", {"--", "devid2dn", "1"},
              "unknown command 'devid2dn'"),
        usage("TraceLevelZero", {"--trace", "0", "params"}, "--trace: not a trace level: '0'.*"),
        usage("TraceLevelSix", {"--trace", "6", "params"}, "--trace: not a trace level: '6'.*"),
        usage("TraceLevelWord", {"--trace", "loud", "params"}, "--trace: not a trace level.*"),
        usage("TraceLevelMissing", {"params", "--trace"}, "--trace needs a LEVEL"),
        usage("TraceFileWithoutTrace", {"--trace-file", "t.log", "params"},
              "--trace-file requires --trace"),
        usage("ParamsTakesNoValues", {"params", "1"}, "params takes no values, got '1'"),
        usage("ParamsTakesNoValuesAfterDoubleDash", {"params", "--", "1"},
              "params takes no values, got '1'"),
        Case{"SettingsFileMissing",
             {"--settings", "@DIR@/missing.xml", "params"},
             "",
             2,
             "",
             "ridconv: cannot read settings file '.*/missing\\.xml': No such file or directory\n"},
        Case{"SettingsFileMalformed",
             {"--settings", "@DIR@/broken.xml", "params"},
             "",
             2,
             "",
             "ridconv: settings file '.*/broken\\.xml', line 2, column \\d+: .+\n"},
        Case{"TraceFileUnwritable",
             {"--trace", "1", "--trace-file", "@DIR@/no-such-dir/t.log", "devid2fdn", "1"},
             "",
             2,
             "",
             "ridconv: cannot open trace file '.*/no-such-dir/t\\.log': .+\n"},
        Case{"TraceFileIsADirectory",
             {"--trace", "1", "--trace-file", "@DIR@", "devid2fdn", "1"},
             "",
             2,
             "",
             "ridconv: cannot open trace file '.*': Is a directory\n"}),
    caseName);

// The last two rows belong together: the same value converts with the file and fails without it,
// so the success can only come from the loaded separator.
INSTANTIATE_TEST_SUITE_P(Settings, RidconvRun,
                         ::testing::Values(Case{"Loaded",
                                                {"--settings", "@DIR@/good.xml", "params"},
                                                "",
                                                0,
                                                "dn_separator=;\ndn_localne=OS=7\n",
                                                ""},
                                           Case{"AbsentKeyKeepsDefault",
                                                {"--settings", "@DIR@/localne-only.xml", "params"},
                                                "",
                                                0,
                                                "dn_separator=,\ndn_localne=OS=9\n",
                                                ""},
                                           // With ";" the first component is "NE,X=3"; with "," it
                                           // would be "NE", which has no "=".
                                           Case{"SeparatorUsed",
                                                {"--settings", "@DIR@/good.xml", "fdn2devid",
                                                 "NE,X=3"},
                                                "",
                                                0,
                                                "3\n",
                                                ""},
                                           Case{"DefaultSeparatorWithoutFile",
                                                {"fdn2devid", "NE,X=3"},
                                                "",
                                                1,
                                                "\n",
                                                "ridconv: no device ID in DN: 'NE,X=3'\n"}),
                         caseName);

// Windows passes arguments in UTF-16, and one with a surrogate outside a
// pair has no UTF-8: it is refused rather than changed. Elsewhere arguments
// are bytes, and those bytes are the value.
// With more than one such argument, the message names the first.
TEST(RidconvArguments, ALoneSurrogateIsRefusedWhereArgumentsAreUtf16) {
  TempDir dir;
  // U+D800 and, below, U+DFFF, the first and last surrogates, written in UTF-8's three-byte form.
  // Strict UTF-8 excludes both.
  const std::string loneSurrogate = "NE=\xed\xa0\x80";
  const std::string loneLowSurrogate = "NE=\xed\xbf\xbf";
  // Counting starts at 1 with the command, so NE=1 is argument 2 and the first surrogate is
  // argument 3, the number expected in the message.
  const Result result = runRidconv(dir, {"resdn2fdn", "NE=1", loneSurrogate, loneLowSurrogate});
  if (test_port::namesAreUtf16()) {
    EXPECT_EQ(result.status, 2);
    // NE=1 could have been converted, yet nothing may be printed: the arguments are checked as a
    // whole before the first conversion.
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err,
              "ridconv: argument 3 is not valid UTF-16 text (a surrogate outside a pair)\n");
  } else {
    EXPECT_EQ(result.status, 0);
    // The bytes come back unchanged, with no check that they are valid UTF-8.
    EXPECT_EQ(result.out, "NE=1\n" + loneSurrogate + "\n" + loneLowSurrogate + "\n");
    EXPECT_EQ(result.err, "");
  }
}

// Standard output on a full device: every way of writing results reports the
// failure and exits 1, never 0.
TEST(RidconvOutputFails, AFullDeviceExitsOneWithAMessage) {
  // Declares full, the path that serves as stdout below, and skips the test where there is no such
  // device.
  PRIDC_FULL_DEVICE_OR_SKIP(full);
  TempDir dir;
  // Read only by the runs that have no values on the command line. The other two are given it as
  // well and don't need it.
  const std::string input = dir.write("input", "1\n2\n");
  const std::string errPath = dir.file("err");
  // These bypass runRidconv because stdout has to be the device itself. Each entry takes a
  // different route to stdout, so a new way of writing results deserves a line here.
  const std::vector<std::vector<std::string>> runs = {
      {"devid2fdn", "1"},  // values on the command line
      {"params"},
      {"devid2fdn"},  // batch mode on worker threads
      {"--trace", "5", "--trace-file", dir.file("trace.log"), "devid2fdn"},  // and on one thread
  };
  // Taken by value, since the loop adds to the list and runs is const.
  for (std::vector<std::string> args : runs) {
    // runProgram is given the full argument vector, so the program's own name comes first,
    // separate from the path of the binary to start.
    args.insert(args.begin(), "ridconv");
    const std::string shown = ::testing::PrintToString(args);
    const int status =
        test_port::runProgram(RIDCONV_BINARY, args, dir.path(), input, full, errPath);
    EXPECT_EQ(status, 1) << shown;
    // The reason is taken from strerror because its wording depends on the C library. The match is
    // exact, so a second message, for instance one from each worker thread, would fail it. Every
    // run shares errPath, which is why it is read before the next one starts.
    EXPECT_EQ(readFile(errPath),
              "ridconv: cannot write standard output: " + std::string(std::strerror(ENOSPC)) + "\n")
        << shown;
  }
}

}  // namespace
}  // namespace ridconv_test
