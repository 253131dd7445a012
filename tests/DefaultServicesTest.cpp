// What DefaultSettings.h and DefaultTrace.h declare, as a host on the
// default services calls it: built once with the linked class and the
// services library, and once as a host of the class over the C surface,
// where the same functions are inline code over the pridc_ calls. Both
// builds must see the same results, messages and records.
//
// Settings and services are the process's: ctest runs each test in a process
// of its own.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "DefaultSettings.h"
#include "DefaultTrace.h"
#include "FileMessages.h"
#include "ProductResourceIDConvert.h"
#include "TestFiles.h"
#include "TraceClient.h"

namespace {

namespace default_settings = vORNSetting::default_settings;
namespace default_trace = vORNcommon::default_trace;
using vORNsac::ProductResourceIDConvert;

using Parameters = std::pair<std::string, std::string>;

// The records a sink was given, each as the trace file would hold it.
void collect(void* lines, const char* record, std::size_t length) {
  static_cast<std::vector<std::string>*>(lines)->emplace_back(record, length);
}

// How many of the lines hold `text`.
[[nodiscard]] std::size_t holding(const std::vector<std::string>& lines, const std::string& text) {
  std::size_t count = 0;
  for (const std::string& line : lines) count += line.find(text) != std::string::npos;
  return count;
}

class DefaultServicesTest : public ::testing::Test {
 protected:
  void SetUp() override { reset(); }
  void TearDown() override { reset(); }

  static void reset() {
    ProductResourceIDConvert::destroy();
    default_settings::unload();
    default_trace::setThreshold(default_trace::kOff);
    default_trace::enableAllModules();
    default_trace::writeToStderr();
  }

  // The parameters of a converter made afresh.
  [[nodiscard]] static Parameters freshParameters() {
    ProductResourceIDConvert::destroy();
    const ProductResourceIDConvert* converter = ProductResourceIDConvert::instance();
    return {converter->GetNEDNSeparator(), converter->GetLocalNM()};
  }

  // A DN that does not convert: two records at level 5.
  static void failAConversion() {
    unsigned int id = 99;
    EXPECT_EQ(ProductResourceIDConvert::instance()->AdpFDN2DevID("x", id), -1);
  }
};

TEST_F(DefaultServicesTest, TheConverterReadsTheSettingsLoadedFromAFileOrFromText) {
  const pridc_test::TempDir dir;
  const std::string path = dir.write(
      "settings.xml",
      "<vorn><eam><dn_separator>;</dn_separator><dn_localne>OS=7</dn_localne></eam></vorn>");
  std::string error = "untouched";
  ASSERT_TRUE(default_settings::loadFile(path, error));
  EXPECT_EQ(error, "untouched");
  EXPECT_EQ(freshParameters(), Parameters(";", "OS=7"));

  ASSERT_TRUE(default_settings::loadText("<vorn><eam><dn_separator>/</dn_separator></eam></vorn>",
                                         "host settings", error));
  EXPECT_EQ(freshParameters(), Parameters("/", "OS=1"));

  default_settings::unload();
  EXPECT_EQ(freshParameters(), Parameters(",", "OS=1"));
}

// Each refusal says why, whole however long, and keeps what was loaded.
TEST_F(DefaultServicesTest, RefusedSettingsSayWhyAndKeepWhatWasLoaded) {
  const pridc_test::TempDir dir;
  std::string error;
  ASSERT_TRUE(default_settings::loadText("<vorn><eam><dn_separator>;</dn_separator></eam></vorn>",
                                         "first", error));
  const std::string missing = dir.file("missing.xml");
  const std::string longName(300, 'n');
  const struct {
    const char* name;
    bool (*load)(const std::string& source, std::string& error);
    std::string source;
    std::string expected;
  } cases[] = {
      {"a missing file", default_settings::loadFile, missing,
       shared::fileFailure("cannot read settings file", missing, "No such file or directory")},
      {"a name with a NUL", default_settings::loadFile, std::string("a\0b.xml", 7),
       "cannot read settings file 'a\\x00b.xml': the name contains a NUL byte"},
      {"text out of form",
       [](const std::string& source, std::string& message) {
         return default_settings::loadText("<vorn>", source, message);
       },
       "text",
       "settings 'text', line 1, column 7: the text ends inside element 'vorn', opened at line 1, "
       "column 2"},
      {"a message longer than a first buffer",
       [](const std::string& source, std::string& message) {
         return default_settings::loadText("<vorn>", source, message);
       },
       longName,
       "settings '" + longName +
           "', line 1, column 7: the text ends inside element 'vorn', opened at line 1, column 2"},
  };
  for (const auto& c : cases) {
    error = "stale";
    EXPECT_FALSE(c.load(c.source, error)) << c.name;
    EXPECT_EQ(error, c.expected) << c.name;
  }
  EXPECT_EQ(freshParameters(), Parameters(";", "OS=1"));
}

TEST_F(DefaultServicesTest, TheThresholdAndTheModulesChooseTheRecordsASinkGets) {
  std::vector<std::string> lines;
  default_trace::writeToSink(collect, &lines);
  const struct {
    const char* name;
    void (*configure)();
    int threshold;
    std::size_t records;
  } cases[] = {
    {"errors", [] { default_trace::setThreshold(vORNcommon::TRACE_ERROR); }, 5, 2},
    {"off", [] { default_trace::setThreshold(default_trace::kOff); }, 0, 0},
    {"below 1 is 1", [] { default_trace::setThreshold(-3); }, 1, 2},
    {"another module",
     [] {
       default_trace::setThreshold(vORNcommon::TRACE_ERROR);
       default_trace::enableOnlyModules({2});
     },
     5, 0},
    {"the converter's module",
     [] {
       default_trace::enableOnlyModules({0, 1});
     },
     5, 2},
    {"no module", [] { default_trace::enableOnlyModules({}); }, 5, 0},
    {"every module", [] { default_trace::enableAllModules(); }, 5, 2},
#if defined(PRIDC_CLASS_OVER_C)
    // The one difference: above the highest level, tracing is off.
    {"above 5", [] { default_trace::setThreshold(9); }, 0, 0},
#else
    {"above 5", [] { default_trace::setThreshold(9); }, 9, 0},
#endif
  };
  for (const auto& c : cases) {
    c.configure();
    EXPECT_EQ(default_trace::threshold(), c.threshold) << c.name;
    lines.clear();
    failAConversion();
    EXPECT_EQ(holding(lines, " L5 M1 "), c.records) << c.name;
  }
  default_trace::writeToStderr();
}

TEST_F(DefaultServicesTest, RecordsGoToAFileAndAFileThatCannotBeOpenedSaysWhy) {
  const pridc_test::TempDir dir;
  const std::string path = dir.file("trace.log");
  std::string error = "untouched";
  ASSERT_TRUE(default_trace::writeToFile(path, error));
  EXPECT_EQ(error, "untouched");
  default_trace::setThreshold(vORNcommon::TRACE_ERROR);
  failAConversion();

  // Refused: the file stays the destination.
  EXPECT_FALSE(default_trace::writeToFile(dir.path(), error));
  EXPECT_EQ(error.rfind(shared::namedFile("cannot open trace file", dir.path()) + ": ", 0), 0u)
      << error;
  EXPECT_FALSE(default_trace::writeToFile(std::string("a\0b.log", 7), error));
  EXPECT_EQ(error, "cannot open trace file 'a\\x00b.log': the name contains a NUL byte");
  failAConversion();
  default_trace::writeToStderr();

  const std::string written = pridc_test::readFile(path);
  std::size_t records = 0;
  for (std::size_t at = 0;
       (at = written.find("AdpResDN2DevID: get DevID failed!", at)) != std::string::npos; ++at) {
    ++records;
  }
  EXPECT_EQ(records, 2u) << written;
}

TEST_F(DefaultServicesTest, RecordsTheDestinationRefusesAreCounted) {
  PRIDC_FULL_DEVICE_OR_SKIP(full);
  std::string error;
  ASSERT_TRUE(default_trace::writeToFile(full, error)) << error;
  default_trace::setThreshold(vORNcommon::TRACE_ERROR);
  const default_trace::LostRecords before = default_trace::lostRecords();
  failAConversion();
  const default_trace::LostRecords after = default_trace::lostRecords();
  EXPECT_EQ(after.count, before.count + 2);
  EXPECT_EQ(after.lastError, ENOSPC);
}

// What a host's own lookup and trace parts throw, the host's own exception.
struct HostError : std::exception {};

bool g_lookupThrows = false;

int lookUp(void* context, const std::string& key, std::string& value) {
  if (g_lookupThrows) throw HostError();
  if (key != "/vorn/eam/dn_separator") return 1;
  value = *static_cast<const std::string*>(context);
  return 0;
}

// A host's parts take the service's place, before the converter is first
// made (so this test makes none before), and what they throw reaches the
// caller as it is.
TEST(DefaultServicesForwardingTest, AHostsPartsTakeOverAndWhatTheyThrowReachesTheCaller) {
  static const std::string separator = "|";
  static std::vector<std::string> records;
  default_settings::forwardTo(lookUp, const_cast<std::string*>(&separator));
  default_trace::HostTrace host;
  host.isEnabled = [](void*, int level, int) { return level == vORNcommon::TRACE_ERROR; };
  host.record = [](void*, int level, int module, const char* text, std::size_t length) {
    records.push_back(std::to_string(level) + " " + std::to_string(module) + " " +
                      std::string(text, length));
  };
  default_trace::forwardTo(host);

  ProductResourceIDConvert* converter = ProductResourceIDConvert::instance();
  ASSERT_NE(converter, nullptr);
  EXPECT_EQ(converter->GetNEDNSeparator(), "|");
  unsigned int id = 99;
  EXPECT_EQ(converter->AdpResDN2DevID("x", id), -1);
  EXPECT_EQ(records, std::vector<std::string>{"5 1 AdpResDN2DevID: get DevID failed! strResDN(x)"});

  ProductResourceIDConvert::destroy();
  g_lookupThrows = true;
  EXPECT_THROW(ProductResourceIDConvert::instance(), HostError);
  g_lookupThrows = false;
  EXPECT_NE(ProductResourceIDConvert::instance(), nullptr);
  ProductResourceIDConvert::destroy();
}

}  // namespace
