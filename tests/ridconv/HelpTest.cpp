// --help and --version, and that the examples in --help print what they
// say. Each test starts ridconv once or twice: under an emulator every start
// costs a great deal more than the work it does.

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

TEST(RidconvHelp, ListsEveryCommandWithAnExample) {
  TempDir dir;
  const Result result = runRidconv(dir, {"--help"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  for (const std::string& command : kCommands) {
    EXPECT_TRUE(std::regex_search(result.out, std::regex("\n  " + command + " ")))
        << command << " is not listed";
    EXPECT_TRUE(std::regex_search(result.out, std::regex("\n  ridconv " + command + "\\b")))
        << command << " has no example";
  }
}

// Each command's own --help shows its example, the one --help lists (both
// come from the command's entry): "  ridconv devid2fdn 42    NE=42". An
// example with one value and a one-word output, as every command but params
// has, is run.
class RidconvCommandHelp : public ::testing::TestWithParam<std::string> {};

TEST_P(RidconvCommandHelp, ShowsAnExampleThatPrintsWhatItSays) {
  const std::string& command = GetParam();
  TempDir dir;
  const Result own = runRidconv(dir, {command, "--help"});
  EXPECT_EQ(own.status, 0);
  ASSERT_NE(own.out.find("Example:\n  ridconv " + command), std::string::npos) << own.out;
  if (command == "params") return;

  std::smatch match;
  ASSERT_TRUE(std::regex_search(own.out, match,
                                std::regex("Example:\n  ridconv " + command + " (\\S+) +(\\S+)\n")))
      << own.out;
  const Result result = runRidconv(dir, {command, match[1]});
  EXPECT_EQ(result.status, 0) << match[0];
  EXPECT_EQ(result.out, match[2].str() + "\n") << match[0];
}

INSTANTIATE_TEST_SUITE_P(Commands, RidconvCommandHelp, ::testing::ValuesIn(kCommands),
                         [](const ::testing::TestParamInfo<std::string>& command) {
                           return command.param;
                         });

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
