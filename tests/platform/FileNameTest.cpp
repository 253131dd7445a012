// File names in the default services: a file is opened by the name its path
// spells (UTF-8 on Windows, bytes elsewhere), and its name is quoted and
// escaped in every message, whatever it holds.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DefaultSettings.h"
#include "DefaultTrace.h"
#include "Setting.h"
#include "TestFiles.h"
#include "TraceClient.h"
#include "port/TestPort.h"

namespace {

namespace default_settings = vORNSetting::default_settings;
namespace default_trace = vORNcommon::default_trace;

class ServiceFileNames : public ::testing::Test {
 protected:
  void TearDown() override {
    default_settings::unload();
    default_trace::setThreshold(default_trace::kOff);
    default_trace::writeToStderr();
  }

  pridc_test::TempDir dir_;
};

TEST_F(ServiceFileNames, AreEscapedInEveryMessage) {
  const std::string notUtf8 =
      test_port::namesAreUtf16() ? "the name is not valid UTF-8" : "No such file or directory";
  struct Case {
    const char* what;
    std::string path;
    std::string shown;   // the end of the quoted name, its closing quote included
    std::string reason;  // empty: whatever the system says
  };
  const std::vector<Case> cases = {
      {"controls, DEL, quote and backslash", dir_.file("no-such-dir/a\nb\x1b[31m\x7f'\\.x"),
       "/no-such-dir/a\\nb\\x1b[31m\\x7f\\'\\\\.x'", ""},
      {"NUL", std::string("a\0b\x1b", 4), "'a\\x00b\\x1b'", "the name contains a NUL byte"},
      // Which Windows would call "access denied", as if it could be opened.
      {"directory", dir_.path(), "'", "Is a directory"},
      // In a folder that is not there, so that no system creates them.
      {"stray byte", dir_.file("no-such-dir/\xff.x"), "/no-such-dir/\\xff.x'", notUtf8},
      {"overlong slash", dir_.file("no-such-dir/..\xc0\xafx"), "/no-such-dir/..\\xc0\\xafx'",
       notUtf8},
      {"encoded surrogate", dir_.file("no-such-dir/\xed\xa0\x80.x"),
       "/no-such-dir/\\xed\\xa0\\x80.x'", notUtf8},
  };
  for (const Case& c : cases) {
    std::string settingsError;
    EXPECT_FALSE(default_settings::loadFile(c.path, settingsError)) << c.what;
    std::string traceError;
    EXPECT_FALSE(default_trace::writeToFile(c.path, traceError)) << c.what;
    for (const auto& [error, start] : {std::make_pair(settingsError, "cannot read settings file '"),
                                       std::make_pair(traceError, "cannot open trace file '")}) {
      EXPECT_EQ(error.rfind(start, 0), 0u) << c.what << ": " << error;
      EXPECT_NE(error.find(c.shown + ": " + c.reason), std::string::npos)
          << c.what << ": " << error;
      EXPECT_EQ(error.find_first_of(std::string("\n\r\x1b\x7f\0", 5)), std::string::npos)
          << c.what << ": " << error;
    }
  }

  // The subject of an XML error too.
  std::string error;
  EXPECT_FALSE(default_settings::loadFile(dir_.write("broken\x7f'.xml", "<vorn>"), error));
  EXPECT_NE(error.find("broken\\x7f\\'.xml', line 1, column "), std::string::npos) << error;
  EXPECT_FALSE(default_settings::loadText("<vorn>", "built-in\n", error));
  EXPECT_EQ(error.rfind("settings 'built-in\\n', line 1, column ", 0), 0u) << error;
}

TEST_F(ServiceFileNames, OutsideAsciiNameTheFileTheySpell) {
  dir_.makeDir("名");
  std::string error;
  ASSERT_TRUE(default_settings::loadFile(
      dir_.write("名/é.xml", "<vorn><eam><dn_localne>OS=名</dn_localne></eam></vorn>"), error))
      << error;
  std::string value;
  EXPECT_EQ(vORNSetting::Setting::instance()->getParamValue("/vorn/eam/dn_localne", value), 0);
  EXPECT_EQ(value, "OS=名");

  const std::string tracePath = dir_.file("名/é.log");
  ASSERT_TRUE(default_trace::writeToFile(tracePath, error)) << error;
  default_trace::setThreshold(vORNcommon::TRACE_DEBUG);
  { const vORNcommon::FuncTraceWrapper traced(1, "named"); }
  default_trace::writeToStderr();
  const std::string written = pridc_test::readFile(tracePath);
  EXPECT_NE(written.find("Enter named\n"), std::string::npos) << written;
  EXPECT_NE(written.find("Exit named\n"), std::string::npos) << written;
}

}  // namespace
