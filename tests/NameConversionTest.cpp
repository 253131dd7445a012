// Resource DN <-> FDN: the product hooks and their adapter entry points.

#include <gtest/gtest.h>

#include "ConverterFixture.h"

namespace {

using recording::enter;
using recording::exit;
using recording::message;

using NameConversionTest = ConverterTest;

// The output starts as "stale text", so a wrapper that appended to it or left it alone would fail,
// most visibly for the empty name. The names include bytes that are not ASCII and text that is no
// DN, since the wrappers must pass any string through unparsed.
TEST_F(NameConversionTest, WrappersGiveBackTheirInputAndOverwriteTheOutput) {
  auto& converter = converterWithSeparator(",");
  for (const std::string name : {"NE=42", "", "NE=1,SH=2,SL=3", "odd text \x80\xff", "=,="}) {
    std::string fdn = "stale text";
    EXPECT_EQ(converter.AdpResDN2FDN(name, fdn), 0);
    EXPECT_EQ(fdn, name);
    std::string resDN = "stale text";
    EXPECT_EQ(converter.AdpFDN2ResDN(fdn, resDN), 0);
    EXPECT_EQ(resDN, name);  // and so the round trip gives the name again
  }
}

TEST_F(NameConversionTest, HooksAreTheIdentity) {
  auto& converter = converterWithSeparator(",");
  std::string out = "stale";
  EXPECT_EQ(converter.resourceId2Fdn("NE=7", out), 0);
  EXPECT_EQ(out, "NE=7");
  // The output still holds "NE=7" from the call before, so an empty input has to clear it.
  EXPECT_EQ(converter.fdn2ResourceId("", out), 0);
  EXPECT_EQ(out, "");
}

// Input and output are the same object here: clearing the output before reading the input would
// lose the name.
TEST_F(NameConversionTest, OneStringForInputAndOutputSurvives) {
  auto& converter = converterWithSeparator(",");
  std::string name = "NE=42";
  EXPECT_EQ(converter.AdpFDN2ResDN(name, name), 0);
  EXPECT_EQ(name, "NE=42");
  EXPECT_EQ(converter.AdpResDN2FDN(name, name), 0);
  EXPECT_EQ(name, "NE=42");
}

TEST_F(NameConversionTest, WrappersTraceAroundTheHooks) {
  auto& converter = converterWithSeparator(",");
  std::string out;
  converter.AdpResDN2FDN("NE=1", out);
  converter.AdpFDN2ResDN("NE=2", out);

  // The comparison is exact in order and text, down to the two spaces after "AdpFDN2ResDN:". Each
  // wrapper logs its input, the hook's enter and exit follow, and then the wrapper logs the
  // result.
  const std::vector<recording::Record> expected = {
      message(1, "AdpResDN2FDN: Use product dll resourceId2Fdn strResDN(NE=1)"),
      enter("ProductResourceIDConvert, oid2Fdn()"),
      exit("ProductResourceIDConvert, oid2Fdn()"),
      message(1, "AdpResDN2FDN: Exit resourceId2Fdn strFdn(NE=1)"),
      message(1, "AdpFDN2ResDN:  Use product dll fdn2ResourceId in strFdn(NE=2)"),
      enter("ProductResourceIDConvert, fdn2Oid()"),
      exit("ProductResourceIDConvert, fdn2Oid()"),
      message(1, "AdpFDN2ResDN: Exit fdn2ResourceId strResDN(NE=2)"),
  };
  EXPECT_EQ(recording::records(), expected) << recording::describe(recording::records());
}

TEST_F(NameConversionTest, DisabledDetailLevelFormatsNothing) {
  auto& converter = converterWithSeparator(",");
  // Level 1, the level of the wrappers' messages, is left out. Two calls with two messages each
  // still ask four times whether the level is on, but no body may be set.
  recording::enableLevels({2, 3, 5});
  std::string out;
  EXPECT_EQ(converter.AdpResDN2FDN("NE=1", out), 0);
  EXPECT_EQ(converter.AdpFDN2ResDN("NE=1", out), 0);
  EXPECT_EQ(recording::checkValidCalls(), 4);
  EXPECT_EQ(recording::setBodyCalls(), 0);
  EXPECT_TRUE(recording::messages().empty());
}

}  // namespace
