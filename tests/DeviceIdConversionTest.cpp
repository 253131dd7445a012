// Device ID <-> DN.

#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ConverterFixture.h"

namespace {

using recording::message;
using DeviceIdTest = ConverterTest;

// One ID and the DN text expected for it, used in both directions. The ID is unsigned while the DN
// writes a signed 32-bit number, so 0x80000000 is paired with "NE=-2147483648".
struct IdCase {
  unsigned int id;
  const char* dn;
};
std::ostream& operator<<(std::ostream& out, const IdCase& c) {
  return out << c.id << " -> " << c.dn;
}

class DevIdToDnTest : public ConverterTest, public ::testing::WithParamInterface<IdCase> {};

// Runs one ID through both forward conversions and back again. The output strings start with stale
// text, so a conversion that appended, or left the string alone, would fail the comparison.
TEST_P(DevIdToDnTest, KeywordFollowsTheRangeAndBothFlavoursAgree) {
  const IdCase& c = GetParam();
  auto& converter = converterWithSeparator(",");
  std::string fdn = "stale text that is longer than any DN";
  EXPECT_EQ(converter.AdpDevID2FDN(c.id, fdn), 0);
  EXPECT_EQ(fdn, c.dn);
  std::string resDN = "stale";
  EXPECT_EQ(converter.AdpDevID2ResDN(c.id, resDN), 0);
  EXPECT_EQ(resDN, c.dn);

  // No case uses 12345, so a reverse conversion that succeeds without writing its output is caught
  // too.
  unsigned int back = 12345;
  EXPECT_EQ(converter.AdpFDN2DevID(fdn, back), 0);
  EXPECT_EQ(back, c.id);
  EXPECT_TRUE(recording::records().empty()) << recording::describe(recording::records());
}

// Pairs the last ID before each change of keyword with the first one after it: 0x3DFFFF is still
// NE and 0x3E0000 is already ONE. ID 1 is a class of its own between two NE values. The last cases
// cross the sign bit, where 4294967295 - 2^32 gives "NE=-1".
INSTANTIATE_TEST_SUITE_P(
    ClassBounds, DevIdToDnTest,
    ::testing::Values(IdCase{0, "NE=0"}, IdCase{1, "OS=1"}, IdCase{2, "NE=2"}, IdCase{42, "NE=42"},
                      IdCase{0x3DFFFF, "NE=4063231"}, IdCase{0x3E0000, "ONE=4063232"},
                      IdCase{0x3F7FFF, "ONE=4161535"}, IdCase{0x3F8000, "OS=4161536"},
                      IdCase{0x3F8FFF, "OS=4165631"}, IdCase{0x3F9000, "NE=4165632"},
                      IdCase{0x9FFFFF, "NE=10485759"}, IdCase{0xA00000, "EMS=10485760"},
                      IdCase{0xA0FFFF, "EMS=10551295"}, IdCase{0xA10000, "ONE=10551296"},
                      IdCase{0xAFFFFF, "ONE=11534335"}, IdCase{0xB00000, "NE=11534336"},
                      IdCase{0x7FFFFFFF, "NE=2147483647"}, IdCase{0x80000000, "NE=-2147483648"},
                      IdCase{4294967295u, "NE=-1"}));

TEST_F(DeviceIdTest, RandomIdsSurviveTheRoundTrip) {
  auto& converter = converterWithSeparator(",");
  // The fixed seed gives the same IDs on every run, so a failing ID can be reproduced.
  std::mt19937 random(20261222);
  std::string dn;
  for (int i = 0; i < 20000; ++i) {
    // mt19937 gives 32-bit values; half the IDs lie near the classes.
    const auto id = static_cast<unsigned int>(i % 2 ? random() : random() % 0x1000000);
    unsigned int back = 0;
    // ASSERT stops at the first bad ID instead of reporting up to 20000 of them. The string is
    // reused between rounds, so each conversion must also replace the text of the one before.
    ASSERT_EQ(converter.AdpDevID2FDN(id, dn), 0);
    ASSERT_EQ(converter.AdpResDN2DevID(dn, back), 0) << dn;
    ASSERT_EQ(back, id) << dn;
  }
}

// A DN with the return value and the ID it must leave. Refused DNs expect ID 0, so the output is
// written on failure as well.
struct ParseCase {
  const char* dn;
  int result;
  unsigned int id;
};
std::ostream& operator<<(std::ostream& out, const ParseCase& c) {
  return out << '"' << c.dn << "\" -> " << c.result << ", " << c.id;
}

class DnToDevIdTest : public ConverterTest, public ::testing::WithParamInterface<ParseCase> {};

TEST_P(DnToDevIdTest, ReadsTheFirstComponentsNumber) {
  const ParseCase& c = GetParam();
  auto& converter = converterWithSeparator(",");
  unsigned int id = 999;
  EXPECT_EQ(converter.AdpResDN2DevID(c.dn, id), c.result);
  EXPECT_EQ(id, c.id);
  // Set back to 999 so that the second conversion has to write the ID itself; otherwise the first
  // one's result would hide a missing write.
  id = 999;
  EXPECT_EQ(converter.AdpFDN2DevID(c.dn, id), c.result);
  EXPECT_EQ(id, c.id);
}

// The first non-empty component decides, whatever its keyword, and its number runs from the first
// "=" to the first character that cannot continue it: "NE=12=3" gives 12, and no digits give 0.
// Negative numbers wrap to unsigned, so -6 becomes 4294967296 - 6 = 4294967290. The "\x01" and
// "\xA0" literals are split because a hex escape would otherwise take the following 5 as one of
// its digits.
INSTANTIATE_TEST_SUITE_P(
    Accepted, DnToDevIdTest,
    ::testing::Values(
        ParseCase{"NE=42", 0, 42}, ParseCase{"NE=42,SH=1", 0, 42}, ParseCase{",NE=42", 0, 42},
        ParseCase{"SH=3,NE=42", 0, 3}, ParseCase{"NE=12=3", 0, 12}, ParseCase{"NE=", 0, 0},
        ParseCase{"NE=abc", 0, 0}, ParseCase{"XYZ=7", 0, 7}, ParseCase{"=7", 0, 7},
        // Leading white space is what isspace() takes in the C locale.
        ParseCase{"NE= \t+42x", 0, 42}, ParseCase{"NE=\n5", 0, 5}, ParseCase{"NE=\v5", 0, 5},
        ParseCase{"NE=\f5", 0, 5}, ParseCase{"NE=\r5", 0, 5},
        ParseCase{"NE=\n\v\f\r\t -6", 0, 4294967290u},
        ParseCase{"NE=\x01"
                  "5",
                  0, 0},
        ParseCase{"NE=\xA0"
                  "5",
                  0, 0},
        ParseCase{"NE=-1", 0, 4294967295u}, ParseCase{"NE=4294967295", 0, 4294967295u},
        ParseCase{"NE=-2147483648", 0, 2147483648u}, ParseCase{"NE=2147483648", 0, 2147483648u},
        ParseCase{"NE=-0", 0, 0}, ParseCase{"NE=0000000000042", 0, 42}, ParseCase{"NE=-", 0, 0},
        ParseCase{"NE=1 2", 0, 1}));

// A first component without "=" is refused even when a later one has it, as in "NE,SH=1". The
// accepted numbers run from -2147483648 to 4294967295, and the cases step one past each end.
// 18446744073709551658 is 2^64 + 42, which would pass as 42 if the parser let a 64-bit value wrap.
INSTANTIATE_TEST_SUITE_P(
    Refused, DnToDevIdTest,
    ::testing::Values(ParseCase{"NE", -1, 0}, ParseCase{"", -1, 0}, ParseCase{",,,", -1, 0},
                      ParseCase{"NE,SH=1", -1, 0}, ParseCase{"NE=4294967296", -1, 0},
                      ParseCase{"NE=-2147483649", -1, 0},
                      ParseCase{"NE=18446744073709551658", -1, 0},
                      ParseCase{"NE=99999999999999999999999999999999", -1, 0}));

// AdpFDN2DevID reports a failure on top of the record that AdpResDN2DevID leaves, so its two
// records come in that order, the inner one first.
TEST_F(DeviceIdTest, AFailedParseLeavesOneRecordAndAFailedFdnTwo) {
  auto& converter = converterWithSeparator(",");
  unsigned int id = 5;
  EXPECT_EQ(converter.AdpResDN2DevID("NE", id), -1);
  EXPECT_EQ(recording::records(), (std::vector<recording::Record>{message(
                                      5, "AdpResDN2DevID: get DevID failed! strResDN(NE)")}));

  recording::clearRecords();
  EXPECT_EQ(converter.AdpFDN2DevID("NE=4294967296", id), -1);
  EXPECT_EQ(recording::records(),
            (std::vector<recording::Record>{
                message(5, "AdpResDN2DevID: get DevID failed! strResDN(NE=4294967296)"),
                message(5,
                        "ProductResourceIDConvert::AdpFDN2DevID return error, "
                        "strFdn=NE=4294967296, iRet=-1")}))
      << recording::describe(recording::records());
}

struct SeparatorCase {
  const char* separator;
  const char* dn;
  int result;
  unsigned int id;
};
std::ostream& operator<<(std::ostream& out, const SeparatorCase& c) {
  return out << "separator \"" << c.separator << "\", \"" << c.dn << "\" -> " << c.result << ", "
             << c.id;
}

class SeparatorTest : public ConverterTest, public ::testing::WithParamInterface<SeparatorCase> {};

TEST_P(SeparatorTest, TheConfiguredSeparatorSplitsTheDn) {
  const SeparatorCase& c = GetParam();
  auto& converter = converterWithSeparator(c.separator);
  unsigned int id = 999;
  EXPECT_EQ(converter.AdpResDN2DevID(c.dn, id), c.result);
  EXPECT_EQ(id, c.id);
}

// A separator matters only as a whole: with "::" the single colon in ":NE=9" stays in the keyword
// and the number is still 9. With ";" the first component of "SH,NE=4;X=1" is "SH,NE=4", which
// gives 4. An empty separator yields no components, so even "NE=42" is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, SeparatorTest,
    ::testing::Values(SeparatorCase{";", "NE=42;SH=1", 0, 42}, SeparatorCase{";", ";;NE=7", 0, 7},
                      SeparatorCase{";", "NE=42,SH=1", 0, 42},  // "," is just text now
                      SeparatorCase{";", "SH,NE=4;X=1", 0, 4}, SeparatorCase{"", "NE=42", -1, 0},
                      SeparatorCase{"", "", -1, 0}, SeparatorCase{"::", "NE=42::SH=1", 0, 42},
                      SeparatorCase{"::", "::::NE=9", 0, 9}, SeparatorCase{"::", ":NE=9", 0, 9},
                      SeparatorCase{"::", "NE:=9::X=1", 0, 9}));

TEST_F(DeviceIdTest, ManyThreadsConvertAtOnce) {
  recording::enableLevels({});
  auto& converter = converterWithSeparator(",");
  std::vector<std::thread> threads;
  std::vector<int> failures(8, 0);
  for (unsigned t = 0; t < failures.size(); ++t) {
    threads.emplace_back([&converter, &failures, t] {
      std::string dn;
      std::string name;
      // Each thread has its own range of 20000 IDs, starting 100003 apart, so the ranges never
      // overlap and a result that leaked from another thread shows up as a wrong ID.
      for (unsigned int id = t * 100003u; id < t * 100003u + 20000; ++id) {
        unsigned int back = 0;
        converter.AdpDevID2ResDN(id, dn);
        converter.AdpFDN2ResDN(dn + ",SH=1", name);
        // Each thread counts only in its own element, so the vector needs no lock; the counts are
        // read after every thread has been joined.
        failures[t] += converter.AdpFDN2DevID(name, back) != 0 || back != id;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int f : failures) EXPECT_EQ(f, 0);
}

}  // namespace
