// --help and --version, and that the examples in --help print what it says.

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "RunRidconv.h"

namespace ridconv_test {
namespace {

// Checks the help text against the program itself: each command listed here must appear in --help
// with an example and have help of its own, and the examples that fit on one line are run and
// compared with the output they promise. A new command has to be added to this list, or nothing
// here checks its help.
const std::vector<std::string> kCommands = {"devid2fdn", "devid2resdn", "fdn2devid", "resdn2devid",
                                            "resdn2fdn", "fdn2resdn",   "params"};

TEST(RidconvHelp, ShowsEveryCommandWithAnExample) {
  TempDir dir;
  const Result result = runRidconv(dir, {"--help"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  for (const std::string& command : kCommands) {
    EXPECT_TRUE(std::regex_search(result.out, std::regex("\n  " + command + " ")))
        << command << " is not listed";
    EXPECT_TRUE(std::regex_search(result.out, std::regex("\n  ridconv " + command + "\\b")))
        << command << " has no example";

    const Result own = runRidconv(dir, {command, "--help"});
    EXPECT_EQ(own.status, 0);
    EXPECT_NE(own.out.find("Example:\n  ridconv " + command), std::string::npos) << own.out;
  }
}

// "  ridconv devid2fdn 42                  NE=42": each example with one value
// and a one-word output is run.
TEST(RidconvHelp, ExamplesPrintWhatTheySay) {
  TempDir dir;
  const std::string help = runRidconv(dir, {"--help"}).out;
  // The whole line must fit, so examples with several values or with spaces in the output are
  // passed over.
  const std::regex example(R"(  ridconv (\S+) (\S+) +(\S+))");
  int checked = 0;
  for (const std::string& line : lines(help)) {
    std::smatch match;
    if (!std::regex_match(line, match, example)) continue;
    const Result result = runRidconv(dir, {match[1], match[2]});
    EXPECT_EQ(result.status, 0) << line;
    EXPECT_EQ(result.out, match[3].str() + "\n") << line;
    ++checked;
  }
  // Without a count, a help layout that no longer fits the pattern would pass with nothing run.
  EXPECT_EQ(checked, 6) << help;
}

TEST(RidconvHelp, VersionIsTheLibrarys) {
  TempDir dir;
  const Result result = runRidconv(dir, {"--version"});
  EXPECT_EQ(result.status, 0);
  // RIDCONV_VERSION must be a string literal, since it is joined to its neighbours at compile
  // time.
  EXPECT_EQ(result.out, "ridconv (ProductResourceIDConvert) " RIDCONV_VERSION "\n");
}

}  // namespace
}  // namespace ridconv_test
