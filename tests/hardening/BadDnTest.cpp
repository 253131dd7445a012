// DNs no adapter should send, through every conversion that takes a DN: NUL
// bytes, bytes from 0x80 up, line ends, nothing but separators, and a
// megabyte of text. A DN is bytes: none of them is special but the
// separator's, the "=" and the number's.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "ConverterFixture.h"

namespace {

using namespace std::string_literals;

constexpr std::size_t kMegabyte = std::size_t{1} << 20;

std::string times(std::size_t count, char c) { return std::string(count, c); }

// Both number conversions must give the same result and id for a case. A string built from a plain
// literal stops at its first NUL, so cases with a NUL use the s suffix or add the byte as a char.
struct BadDn {
  const char* name;
  std::string separator;
  std::string dn;
  int result;  // of AdpResDN2DevID and AdpFDN2DevID
  // Each case with result -1 expects 0 here, but 0 alone is no sign of failure: a value without
  // digits gives result 0 and id 0.
  unsigned int id;
};
// GoogleTest calls this to describe a case; it prints the size in place of the DN, which can be a
// megabyte or hold NULs.
void PrintTo(const BadDn& c, std::ostream* out) {
  *out << c.name << " (" << c.dn.size() << " bytes)";
}

class BadDnTest : public ConverterTest, public ::testing::WithParamInterface<BadDn> {};

TEST_P(BadDnTest, ConversionsKeepTheirContract) {
  const BadDn& c = GetParam();
  auto& converter = converterWithSeparator(c.separator);

  // No case expects 12345, so an id left unwritten fails the test, even where the conversion is
  // meant to fail.
  unsigned int id = 12345;
  EXPECT_EQ(converter.AdpResDN2DevID(c.dn, id), c.result);
  EXPECT_EQ(id, c.id);
  id = 12345;
  EXPECT_EQ(converter.AdpFDN2DevID(c.dn, id), c.result);
  EXPECT_EQ(id, c.id);

  // The name conversions hand every byte back, the NULs included.
  std::string out = "stale";
  EXPECT_EQ(converter.AdpResDN2FDN(c.dn, out), 0);
  // Compared inside EXPECT_TRUE because EXPECT_EQ would put both strings, up to a megabyte each,
  // in the failure message.
  EXPECT_TRUE(out == c.dn) << "AdpResDN2FDN changed " << c.dn.size() << " bytes into "
                           << out.size();
  out = "stale";
  EXPECT_EQ(converter.AdpFDN2ResDN(c.dn, out), 0);
  EXPECT_TRUE(out == c.dn) << "AdpFDN2ResDN changed " << c.dn.size() << " bytes into "
                           << out.size();
}

// The first component that is not empty decides: in NulComponentFirst it is a lone NUL without
// "=", so the result is -1 although NE=6 follows. In NulEndsTheNumber the digits stop at the NUL,
// giving 4 and not 42. With "::", five colons are two separators and one ":" left over, a
// component without "=", hence -1.
INSTANTIATE_TEST_SUITE_P(
    Bytes, BadDnTest,
    ::testing::Values(BadDn{"NulEndsTheNumber", ",", "NE=4"s + '\0' + "2", 0, 4},
                      BadDn{"NulInTheKeyword", ",", "NE\0=5"s, 0, 5},
                      BadDn{"NulComponentFirst", ",", "\0,NE=6"s, -1, 0},
                      BadDn{"OnlyNuls", ",", "\0\0\0"s, -1, 0},
                      BadDn{"NulSeparator", "\0"s, "\0\0NE=7\0X=1"s, 0, 7},
                      BadDn{"HighBytesInTheKeyword", ",", "\xC3\xA9=7", 0, 7},
                      BadDn{"HighByteBeforeTheDigitsReadsNoDigits", ",", "NE=\xFF"s + "9", 0, 0},
                      BadDn{"Utf8Separator", "\xC2\xA7", "\xC2\xA7\xC2\xA7NE=4\xC2\xA7X=1", 0, 4},
                      BadDn{"InvalidUtf8Separator", "\xFF", "\xFF\xFFNE=8\xFFX=1", 0, 8},
                      BadDn{"HalfASeparatorIsText", "\xC2\xA7", "X\xC2NE=3", 0, 3},
                      BadDn{"NewlineInTheKeyword", ",", "\nNE=5", 0, 5},
                      BadDn{"NewlineBeforeTheNumberIsWhiteSpace", ",", "NE=\n6", 0, 6},
                      BadDn{"CrLfAfterTheNumber", ",", "NE=10\r\nOS=1", 0, 10},
                      BadDn{"NewlineSeparator", "\n", "\n\nNE=9\nOS=1\n", 0, 9},
                      BadDn{"Empty", ",", "", -1, 0}, BadDn{"OnlySeparators", ",", ",,,,,", -1, 0},
                      BadDn{"OnlyLongSeparators", "::", "::::::", -1, 0},
                      BadDn{"OddColonsLeaveOne", "::", ":::::", -1, 0}),
    [](const ::testing::TestParamInfo<BadDn>& instance) { return instance.param.name; });

// A megabyte of nines overflows the id and fails, while as many zeros before 17 still give 17. In
// OddColonsFirst, 1048577 colons make 524288 separators and leave one, so the component is ":NE=1"
// and the id 1.
INSTANTIATE_TEST_SUITE_P(
    Megabyte, BadDnTest,
    ::testing::Values(BadDn{"ComponentsAfterTheFirst", ",", "NE=42" + times(kMegabyte, ','), 0, 42},
                      BadDn{"LongTail", ",", "NE=42,X=" + times(kMegabyte, 'x'), 0, 42},
                      BadDn{"Digits", ",", "NE=" + times(kMegabyte, '9'), -1, 0},
                      BadDn{"LeadingZeros", ",", "NE=" + times(kMegabyte, '0') + "17", 0, 17},
                      BadDn{"WhiteSpaceBeforeTheNumber", ",", "NE=" + times(kMegabyte, ' ') + "3",
                            0, 3},
                      BadDn{"SeparatorsFirst", ",", times(kMegabyte, ',') + "NE=5", 0, 5},
                      BadDn{"SeparatorsOnly", ",", times(kMegabyte, ','), -1, 0},
                      BadDn{"OddColonsFirst", "::", times(kMegabyte + 1, ':') + "NE=1", 0, 1},
                      BadDn{"Keyword", ",", times(kMegabyte, 'K') + "=8", 0, 8},
                      BadDn{"NoEquals", ",", times(kMegabyte, 'K'), -1, 0},
                      BadDn{"Nuls", ",", times(kMegabyte, '\0') + ",NE=2", -1, 0},
                      BadDn{"HighBytes", ",", times(kMegabyte, '\xFF') + "=2", 0, 2}),
    [](const ::testing::TestParamInfo<BadDn>& instance) { return instance.param.name; });

}  // namespace
