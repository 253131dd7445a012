// Splitting DN text into components and joining numbers.

#include <list>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "ConverterFixture.h"
#include "PrivateMembers.h"

namespace {

using private_members::join;
using private_members::split;
using Tokens = std::list<std::string>;

// The text is a std::string and not a C string because one case holds a NUL in the middle.
struct SplitCase {
  std::string text;
  std::string separator;
  Tokens tokens;
};
std::ostream& operator<<(std::ostream& out, const SplitCase& c) {
  return out << '"' << c.text << "\" at \"" << c.separator << '"';
}

class SplitTest : public ConverterTest, public ::testing::WithParamInterface<SplitCase> {};

TEST_P(SplitTest, GivesTheNonEmptyComponentsInOrder) {
  const SplitCase& c = GetParam();
  // The separator is passed with each call, so these cases do not depend on the one the converter
  // was configured with.
  auto& converter = *vORNsac::ProductResourceIDConvert::instance();
  EXPECT_EQ(split(converter, c.text, c.separator), c.tokens);
  // Whatever the list held before is gone.
  EXPECT_EQ(split(converter, c.text, c.separator, {"stale", "tokens"}), c.tokens);
}

// Blanks are kept, and empty components are dropped at the start, in the middle and at the end. In
// "NE=1:SH=2:::SL=3" the first two of the three colons are taken as the separator, so the third
// begins the next component, ":SL=3". The NUL case gives its lengths, since a plain literal would
// end at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitTest,
    ::testing::Values(SplitCase{"NE=1,SH=2", ",", {"NE=1", "SH=2"}},
                      SplitCase{",,NE=1,,SH=2,", ",", {"NE=1", "SH=2"}}, SplitCase{"", ",", {}},
                      SplitCase{",,,", ",", {}}, SplitCase{"NE=1", ",", {"NE=1"}},
                      SplitCase{" NE=1 , SH=2 ", ",", {" NE=1 ", " SH=2 "}},
                      SplitCase{"NE=1;SH=2,SL=3", ";", {"NE=1", "SH=2,SL=3"}},
                      // An empty separator gives nothing, whatever the text.
                      SplitCase{"NE=1,SH=2", "", {}}, SplitCase{"", "", {}},
                      // A longer separator is consumed whole.
                      SplitCase{"NE=1::SH=2", "::", {"NE=1", "SH=2"}},
                      SplitCase{"::::NE=1::::SH=2::", "::", {"NE=1", "SH=2"}},
                      SplitCase{"NE=1:SH=2:::SL=3", "::", {"NE=1:SH=2", ":SL=3"}},
                      SplitCase{std::string("a\0b,c", 5), ",", {std::string("a\0b", 3), "c"}}));

struct JoinCase {
  std::list<int> values;
  std::string separator;
  std::string text;
};
std::ostream& operator<<(std::ostream& out, const JoinCase& c) {
  return out << '"' << c.text << '"';
}

class JoinTest : public ConverterTest, public ::testing::WithParamInterface<JoinCase> {};

// A -1 ends the list unless it comes first: {5, -1, 7} gives "5", while {-1, 4} gives "-1,4". The
// second call starts from stale text to show that the result replaces it.
TEST_P(JoinTest, WritesSignedDecimalsUpToAFollowingMinusOne) {
  const JoinCase& c = GetParam();
  auto& converter = *vORNsac::ProductResourceIDConvert::instance();
  EXPECT_EQ(join(converter, c.values, c.separator), c.text);
  EXPECT_EQ(join(converter, c.values, c.separator, "stale text"), c.text);
}

// The smallest int is written as -2147483647 - 1 because the literal 2147483648 does not fit an
// int. The last case shows that an empty separator still joins, giving "00", whereas splitting at
// an empty one gives nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, JoinTest,
    ::testing::Values(JoinCase{{1, 2, 3}, ",", "1,2,3"}, JoinCase{{5, -1, 7}, ",", "5"},
                      JoinCase{{-1, 4}, ",", "-1,4"}, JoinCase{{}, ",", ""},
                      JoinCase{
                          {-2147483647 - 1, 2147483647, -5}, "::", "-2147483648::2147483647::-5"},
                      JoinCase{{0, 0}, "", "00"}));

}  // namespace
